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

// What a shop's or category's first search page announces.
struct SearchPageCounts {
    std::string items;        // the item count as written, spaces trimmed
    std::string pages;        // the text after the last "/" of the page information
    std::int64_t pageNumber;  // leadingPageNumber of pages
};

SearchPageCounts readSearchPageCounts(std::string_view page);

}  // namespace quill
