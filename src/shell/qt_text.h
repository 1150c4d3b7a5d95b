#pragma once
// The core's GBK text at the window edge: QString holds UTF-16.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "common/gbk_text.h"

namespace quill::shell {

inline QString fromGbk(std::string_view gbk) {
    const std::u16string utf16 = gbkToUtf16(gbk);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

inline std::string toGbk(const QString& text) {
    return utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<std::size_t>(text.size())));
}

// A path from a dialog or a box as GBK, only when GBK holds every character of it: a "?" in
// its place would name another file.
inline std::optional<std::string> gbkPathOf(const QString& path) {
    return exactGbk(path.toStdString());
}

}  // namespace quill::shell
