/*
 * Walks a text line by line with views into it, copying nothing, so the text must outlive the
 * lines.
 */
#include "common/text_lines.h"

namespace quill {

std::optional<std::string_view> LineCursor::next() {
    if (pos_ >= text_.size()) {
        return std::nullopt;
    }
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) {
        end = text_.size();
    }
    std::string_view line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    // Steps past the LF, or past the end when there was none: "a\nb" leaves 2, then 4 for a size
    // of 3, hence the >= above.
    pos_ = end + 1;
    return line;
}

std::vector<std::string_view> textLines(std::string_view text) {
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    while (const std::optional<std::string_view> line = cursor.next()) {
        lines.push_back(*line);
    }
    return lines;
}

}  // namespace quill
