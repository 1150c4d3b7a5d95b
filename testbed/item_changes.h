#pragma once
// Changes to the catalogue's items, set through the control path between two runs: the source
// shop a seller copied moves on (a new price, a sold-out size, an item taken down).
//
//     item_price=ID:PRICE,...    item_num=ID:NUM,...    item_status=ID:STATUS,...
//     item_gone=ID,...           (the gateway says it does not exist)
//     sku_price=ID:N:PRICE,...   sku_quantity=ID:N:QUANTITY,...   (N: the item's SKU from 1)
//     sku_drop=ID:N,...          (the SKU is gone: the item's SKUs change shape)
//
// Each switch replaces what it set before; the empty value or "reset" clears it. Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue.h"

namespace quill::sandbox {

class ItemChanges {
  public:
    // Nothing when the name is not one of these switches; else the empty text, or why the
    // value was refused.
    std::optional<std::string> apply(std::string_view name, std::string_view value);
    bool gone(const std::string& id) const;
    // The item as the switches change it.
    CatalogueItem applied(const CatalogueItem& item) const;
    // The switches as name=value lines (LF).
    std::string describe() const;

  private:
    using SkuKey = std::pair<std::string, int>;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> price_, num_, status_;
    std::set<std::string> gone_;
    std::map<SkuKey, std::string> skuPrice_, skuQuantity_;
    std::set<SkuKey> skuDrop_;
    std::map<std::string, std::string> given_;  // as set, for describe()
};

}  // namespace quill::sandbox
