/*
 * Turns one page's text into item rows by trying the shop layouts in order until an item pattern
 * matches. The two matchers belong to the caller and hold the matches of the layout tried last,
 * which the row loop then reads by number. Which group of a match holds the id and which the name
 * depends on that layout's idSource.
 */
#include "intake/page_items.h"

#include <optional>
#include <string>

#include "common/text_between.h"
#include "intake/row_text.h"

namespace quill {

PageItems readPageItems(std::string_view pageText, std::string_view itemHost, RegexMatcher& items,
                        RegexMatcher& prices) {
    PageItems page;
    int found = 0;
    for (const ShopTemplate& layout : shopTemplates()) {
        page.layout = &layout;
        items.create(layout.itemPattern);
        prices.create(layout.pricePattern);
        found = items.execute(pageText);
        prices.execute(pageText);
        // Gathered over the layouts tried, so one that hit a limit and found nothing still marks
        // the page.
        page.cutShort = page.cutShort || items.cutShort() || prices.cutShort();
        if (found > 0) {
            break;
        }
    }
    for (int i = 1; i <= found; ++i) {
        std::string id;
        std::string name;
        switch (page.layout->idSource) {
            case IdSource::LinkParameter:
                id = textBetween(items.subMatch(i, 1), "id=", "&");
                name = items.subMatch(i, 2);
                break;
            case IdSource::FirstGroup:
                id = items.subMatch(i, 1);
                name = items.subMatch(i, 2);
                break;
            case IdSource::SecondGroup:
                id = items.subMatch(i, 2);
                name = items.subMatch(i, 1);
                break;
        }
        // With fewer prices than items the later items get an empty price: 3 items and 2 prices
        // leave the third without one.
        const std::string price = i <= prices.matchCount() ? prices.subMatch(i, 1) : std::string();
        std::optional<ItemListRow> row =
            pageRow(name, price, "http://" + std::string(itemHost) + "/item.htm?id=" + id, id);
        if (row) {
            page.rows.push_back(std::move(*row));
        }
    }
    return page;
}

}  // namespace quill
