#pragma once
// Reading marketplace pages: the body as text, and the page count they announce.

#include <cstdint>
#include <string>
#include <string_view>

namespace quill {

// The body as GBK text, each NUL byte replaced by a space.
std::string pageText(std::string body);

// The leading decimal number of a text, full-width digits and signs read as ASCII and leading
// white space skipped; 0 when the text does not begin with a number. Saturates instead of
// overflowing.
std::int64_t leadingPageNumber(std::string_view text);

}  // namespace quill
