#pragma once
// The escape of a text kept on one line of a journal: a backslash, CR and LF (and a tab, on
// lines whose fields a tab separates) become "\\", "\r", "\n" and "\t".

#include <optional>
#include <string>
#include <string_view>

namespace quill {

enum class LineTabs { Kept, Escaped };

std::string lineEscaped(std::string_view text, LineTabs tabs);
// Nothing for a bare line break or an escape the writer does not write.
std::optional<std::string> lineUnescaped(std::string_view text, LineTabs tabs);

}  // namespace quill
