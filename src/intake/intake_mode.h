#pragma once
// What the address box holds, as chosen in the header bar.

namespace quill {

enum class IntakeMode {
    None,  // nothing chosen yet: "添加到列表" does nothing
    Item,  // "单品": one item page
    List,  // "列表": one category of a shop
    Shop,  // "店铺": a whole shop
};

}  // namespace quill
