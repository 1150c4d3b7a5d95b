#pragma once
// Removing spaces from both ends of a GBK text.

#include <string>
#include <string_view>

namespace quill {

// Removes ASCII spaces and full-width spaces (GBK A1 A1) from both ends; tabs and line
// breaks stay.
std::string trimSpaces(std::string_view text);

// Removes every ASCII space, wherever it stands.
std::string removeSpaces(std::string_view text);

}  // namespace quill
