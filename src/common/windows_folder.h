#pragma once
// A folder on a Windows computer, as the user types it: where the CSV file will sit once it
// is carried there.

#include <string>
#include <string_view>

namespace quill {

// The typed folder in Windows' own form: spaces around it trimmed, every "/" as "\", one "\"
// at the end. Empty when the text is not an absolute drive path ("D:\…") or UNC path
// ("\\server\share…"), or holds a character Windows refuses in a name. GBK.
std::string windowsFolder(std::string_view gbkTyped);

}  // namespace quill
