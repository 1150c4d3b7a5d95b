#pragma once
// The program's folder: where options/ and the default output live. It is the folder of the
// executable, unless a front end was given another with --home.

#include <string>

namespace quill {

// The folder of the running executable, as a GBK path without a trailing "/".
std::string executableFolder();

}  // namespace quill
