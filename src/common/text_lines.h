#pragma once
// Splitting a file's text into lines the way both Windows and Unix files end them.

#include <string_view>
#include <vector>

namespace quill {

// The lines of the text, each without its LF and one CR before it. A text that ends in a line
// break has no empty last line.
std::vector<std::string_view> textLines(std::string_view text);

}  // namespace quill
