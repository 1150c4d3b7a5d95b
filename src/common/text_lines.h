#pragma once
// Splitting a file's text into lines the way both Windows and Unix files end them.

#include <optional>
#include <string_view>
#include <vector>

namespace quill {

// The lines of the text, each without its LF and one CR before it. A text that ends in a line
// break has no empty last line.
std::vector<std::string_view> textLines(std::string_view text);

// The same lines one at a time, for a reader that stops at the line it looks for.
class LineCursor {
  public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    // The next line; nothing after the last.
    std::optional<std::string_view> next();

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace quill
