#pragma once
// The item rows of one shop search page: the first layout whose item pattern finds an item
// gives them.

#include <string_view>
#include <vector>

#include "common/item_list.h"
#include "intake/shop_template.h"
#include "web/regex_matcher.h"

namespace quill {

struct PageItems {
    const ShopTemplate* layout = nullptr;  // the layout whose patterns ran last
    // In page order, made by pageRow: matches whose id is not an item id are skipped.
    std::vector<ItemListRow> rows;
    bool cutShort = false;  // a pattern ran into its step or time limit: items may be missing
};

// items and prices: the reading thread's own matchers, created anew for every layout tried.
// Each row's address is "http://" + itemHost + "/item.htm?id=" + id; prices pair with items
// by position.
PageItems readPageItems(std::string_view pageText, std::string_view itemHost, RegexMatcher& items,
                        RegexMatcher& prices);

}  // namespace quill
