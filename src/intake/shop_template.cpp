/*
 * Holds one table of regular expression pairs, built on the first call and shared by reference
 * afterwards. An entry's IdSource must match the order of the groups in its item pattern, so
 * change the two together.
 */
#include "intake/shop_template.h"

#include "common/gbk_literal.h"

namespace quill {

const std::array<ShopTemplate, 3>& shopTemplates() {
    static const std::array<ShopTemplate, 3> templates{{
        {"普通"_gbk,
         "<a target=\"_blank\" href=\"(.*?)\" class=\"permalink\" style=\"\">\n(.*?)\n\\s*</a>",
         "&yen;</s><strong>(.*?)</strong>\n", IdSource::LinkParameter},
        {"旺铺"_gbk, "<a class=\"item-name\" href=\".*?id=(.*?)\" target=\"_blank\">(.*?)</a>",
         "<span class=\"c-price\">(.*?)</span>", IdSource::FirstGroup},
        {"店铺街"_gbk, "<a title=\"(.*?)\"  href=\".*?id=(.*?)\" target=\"_blank\">",
         "<strong>(.*?) 元</strong>"_gbk, IdSource::SecondGroup},
    }};
    return templates;
}

}  // namespace quill
