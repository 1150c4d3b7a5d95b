/*
 * Prepares page bodies and reads the counts a search page announces. readSearchPageCounts cuts the
 * counts out as text and passes the page part to leadingPageNumber, which yields a number even for
 * odd input. The text is handled as GBK bytes, and no function keeps state.
 */
#include "intake/page_text.h"

#include <algorithm>
#include <limits>

#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "common/text_between.h"
#include "common/trim.h"

namespace quill {

std::string pageText(std::string body) {
    std::replace(body.begin(), body.end(), '\0', ' ');
    return body;
}

std::int64_t leadingPageNumber(std::string_view text) {
    // Full-width forms (GBK A3 xx) become their ASCII counterparts first.
    std::string ascii;
    for (std::size_t i = 0; i < text.size();) {
        // Stepping by whole characters keeps a trail byte from being taken for the start of a
        // full-width form.
        const std::size_t len = gbkCharLength(text, i);
        if (len == 2 && static_cast<unsigned char>(text[i]) == 0xA3) {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if ((trail >= 0xB0 && trail <= 0xB9) || trail == 0xAB || trail == 0xAD) {
                // These trail bytes lie 0x80 above their ASCII forms: A3 B5 becomes 0x35, '5',
                // while AB and AD become '+' and '-'.
                ascii.push_back(static_cast<char>(trail - 0x80));
                i += 2;
                continue;
            }
        }
        ascii.append(text.substr(i, len));
        i += len;
    }
    std::size_t pos = 0;
    while (pos < ascii.size() &&
           (ascii[pos] == ' ' || ascii[pos] == '\t' || ascii[pos] == '\r' || ascii[pos] == '\n')) {
        ++pos;
    }
    bool negative = false;
    if (pos < ascii.size() && (ascii[pos] == '+' || ascii[pos] == '-')) {
        negative = ascii[pos] == '-';
        ++pos;
    }
    // The cap leaves room for one more step: kMax * 10 + 9 still fits in 64 bits, so a long run of
    // digits stays at kMax.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 10 - 10;
    std::int64_t value = 0;
    while (pos < ascii.size() && ascii[pos] >= '0' && ascii[pos] <= '9') {
        value = std::min<std::int64_t>(value * 10 + (ascii[pos] - '0'), kMax);
        ++pos;
    }
    return negative ? -value : value;
}

SearchPageCounts readSearchPageCounts(std::string_view page) {
    SearchPageCounts counts;
    counts.items =
        trimSpaces(textBetween(page, "共搜索到<span>"_gbk, "</span>个符合条件的商品。"_gbk));
    const std::string info = textBetween(page, "<span class=#引号page-info#引号>"_gbk, "</span>");
    counts.pages = textAfterLast(info, "/");
    counts.pageNumber = leadingPageNumber(counts.pages);
    return counts;
}

}  // namespace quill
