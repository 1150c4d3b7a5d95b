#pragma once
// A sync's rewrite of one CSV row: only the price, the stock and the SKU list's prices and
// quantities change; every other byte of the row stays as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/csv_reader.h"
#include "engine/price_adjustment.h"

namespace quill {

// The columns a sync reads, found by their names in the header.
struct SyncColumns {
    std::size_t title = 0;
    std::size_t price = 0;
    std::size_t stock = 0;
    std::size_t skus = 0;
    std::size_t itemId = 0;
};

// The columns named in the header's last line (GBK, with or without its CR LF): 宝贝名称,
// 宝贝价格, 宝贝数量, 销售属性组合 and 数字ID. None when one is missing.
std::optional<SyncColumns> syncColumnsOf(std::string_view namesLine);

// What the gateway says of an item now.
struct SourceSku {
    std::string price;
    std::string quantity;
    std::string properties;
};
struct SourceItem {
    enum class State { OnSale, OffSale, Gone };
    State state = State::OnSale;
    std::string status;  // approve_status as sent
    std::string price;
    std::string stock;
    std::vector<SourceSku> skus;
    std::string detail;  // Gone: the gateway's words
};

// The settings that shape prices and stock, as the sync found them.
struct SyncRules {
    bool adjustPrice = false;
    std::string percent;
    int decimals = 2;
    bool overrideStock = false;
    std::string stockValue;
    std::string amount;  // the price rule's, after the percent
    PriceTail tail = PriceTail::None;
};

enum class SyncChange { None, Price, Stock, PriceAndStock, Delisted, ShapeChanged, Failed };

// The report's word for a change (GBK): 价格, 库存, 价格和库存, 下架, 规格变化, 失败; empty for
// None.
std::string syncChangeText(SyncChange change);

struct SyncedRow {
    std::string row;  // the record's new bytes (the old ones for ShapeChanged)
    SyncChange change = SyncChange::None;
    std::string title;
    std::string oldPrice, newPrice, oldStock, newStock;
    std::string note;  // GBK
};

// The row rewritten from the source. The SKUs are matched by their property text; a source
// whose SKUs differ in number or properties leaves the row unchanged (ShapeChanged).
SyncedRow syncRow(std::string_view record, const SyncColumns& columns, const SourceItem& source,
                  const SyncRules& rules);

// A SKU's quantity for the listing: a source quantity of 0 stays 0, else 库存统一为's number
// when it is on. The item's own stock is the source's, as a copy writes it.
std::string syncedStock(std::string_view source, const SyncRules& rules);
// A price for the listing, as a copy computes it; refused when the rule gives 0 or less.
RuledPrice syncedPrice(std::string_view source, const SyncRules& rules);

}  // namespace quill
