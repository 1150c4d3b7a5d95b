#pragma once
// The three layouts of a shop's search pages, tried in this order on every page.

#include <array>
#include <string>

namespace quill {

enum class IdSource {
    LinkParameter,  // the id is the "id=" parameter of sub-match 1, up to the next "&"
    FirstGroup,     // sub-match 1 is the id, sub-match 2 the name
    SecondGroup,    // sub-match 2 is the id, sub-match 1 the name
};

struct ShopTemplate {
    std::string name;          // GBK
    std::string itemPattern;   // GBK
    std::string pricePattern;  // GBK; its sub-match 1 is the price
    IdSource idSource;
};

// "普通", "旺铺", "店铺街".
const std::array<ShopTemplate, 3>& shopTemplates();

}  // namespace quill
