// A shop's search pages on hostile bytes: the counts the first page announces and the item
// rows each page gives.
//
// The page number must equal a plain reading of the announced text (full-width forms read
// through the UTF-16 conversion), and a walk is only started for 1 to 10,000 pages. Rows must
// have an id of digits only, an address built from it, cells that rowCellText leaves as they
// are (no "|", no control byte), and cells that stand in the page as the matcher sees it,
// cleaned the same way. The layouts before the one used find no item. Matchers that
// read other pages before give the same rows as fresh ones, as in a walk thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "common/character_references.h"
#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "fuzz_check.h"
#include "intake/address_intake.h"
#include "intake/page_items.h"
#include "intake/page_text.h"
#include "intake/row_text.h"
#include "web/regex_matcher.h"

namespace {

using fuzz::check;

constexpr std::string_view kItemHost = "item.taobao.com";

// The leading number read from the UTF-16 form, the full-width digits and signs folded.
std::int64_t referenceNumber(std::string_view text) {
    std::u16string wide = quill::gbkToUtf16(text);
    for (char16_t& c : wide) {
        if ((c >= u'\uFF10' && c <= u'\uFF19') || c == u'\uFF0B' || c == u'\uFF0D') {
            c = static_cast<char16_t>(c - 0xFF00 + 0x20);
        }
    }
    std::size_t i = 0;
    while (i < wide.size() &&
           (wide[i] == ' ' || wide[i] == '\t' || wide[i] == '\r' || wide[i] == '\n')) {
        ++i;
    }
    bool negative = false;
    if (i < wide.size() && (wide[i] == '+' || wide[i] == '-')) {
        negative = wide[i++] == '-';
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 10 - 10;
    std::int64_t value = 0;
    for (; i < wide.size() && wide[i] >= '0' && wide[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (wide[i] - '0'), kMax);
    }
    return negative ? -value : value;
}

bool sameRows(const quill::PageItems& a, const quill::PageItems& b) {
    return a.layout == b.layout && a.rows == b.rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        quill::pageText(std::string(reinterpret_cast<const char*>(data), size));
    check(text.size() == size && text.find('\0') == std::string::npos);

    const quill::SearchPageCounts counts = quill::readSearchPageCounts(text);
    check(counts.pageNumber == quill::leadingPageNumber(counts.pages));
    check(counts.pageNumber == referenceNumber(counts.pages));
    check(counts.pages.find('/') == std::string::npos && counts.pages.size() < size + 1);
    const bool walks =
        counts.pageNumber >= 1 && counts.pageNumber <= quill::AddressIntake::kMaxPages;
    check(!walks || static_cast<int>(counts.pageNumber) == counts.pageNumber);

    // A walk thread's matchers, kept from the inputs before.
    static quill::RegexMatcher keptItems;
    static quill::RegexMatcher keptPrices;
    const quill::PageItems page = quill::readPageItems(text, kItemHost, keptItems, keptPrices);
    check(page.layout != nullptr);
    quill::RegexMatcher items;
    quill::RegexMatcher prices;
    check(sameRows(page, quill::readPageItems(text, kItemHost, items, prices)));

    // The layouts before the one used find nothing.
    const auto& layouts = quill::shopTemplates();
    for (const quill::ShopTemplate& layout : layouts) {
        if (&layout == page.layout) {
            break;
        }
        quill::RegexMatcher m;
        check(m.create(layout.itemPattern) && m.execute(text) == 0);
    }
    if (!page.rows.empty()) {
        check(page.layout == &layouts[0] || page.layout == &layouts[1] ||
              page.layout == &layouts[2]);
    }

    // Each item link takes at least 40 bytes of the page.
    check(page.rows.size() * 40 <= size);
    const std::string seen = quill::rowCellText(quill::utf8ToGbk(quill::gbkToUtf8(text)));
    // Names come with their character references decoded.
    const std::string seenDecoded = quill::rowCellText(
        quill::decodeCharacterReferences(quill::utf8ToGbk(quill::gbkToUtf8(text))));
    std::size_t checked = 0;
    for (const quill::ItemListRow& row : page.rows) {
        check(quill::isItemId(row.itemId));
        check(row.address == "http://" + std::string(kItemHost) + "/item.htm?id=" + row.itemId);
        for (const std::string* cell : {&row.name, &row.price, &row.itemId}) {
            check(quill::rowCellText(*cell) == *cell);
            check(quill::isValidGbk(*cell));
            if (checked < 64) {
                check(seen.find(*cell) != std::string::npos ||
                      (cell == &row.name && seenDecoded.find(*cell) != std::string::npos));
            }
        }
        if (page.layout->idSource == quill::IdSource::LinkParameter) {
            check(row.itemId.find('&') == std::string::npos);
        }
        ++checked;
    }
    return 0;
}
