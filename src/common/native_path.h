#pragma once
// Paths are GBK text inside the core like every other text (they end up in CSV file
// references); the file system takes UTF-8 names. These convert at the file API edge.

#include <string>
#include <string_view>

#include "common/gbk_text.h"

namespace quill {

inline std::string nativePath(std::string_view gbkPath) {
    return gbkToUtf8(gbkPath);
}
inline std::string gbkPath(std::string_view nativeUtf8Path) {
    return utf8ToGbk(nativeUtf8Path);
}

}  // namespace quill
