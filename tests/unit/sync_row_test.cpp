// A sync rewrites a row's price, stock and SKU prices and quantities and nothing else.

#include "engine/sync_row.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "engine/sync_source.h"

namespace quill {
namespace {

// A row of five columns: title, price, stock, SKUs, id; a quoted title with a comma and a
// quote, and a field after the id, which must come out as it went in.
const SyncColumns kColumns{0, 1, 2, 3, 4};

std::string row(const std::string& price, const std::string& stock, const std::string& skus) {
    return "\"a, \"\"b\"\"\"," + price + "," + stock + ",\"" + skus + "\",41,\"tail\"\r\n";
}

// Each SKU is price:quantity:code:properties. The first is price 10, quantity 5, code QM-1 and
// properties 1627207:1;20509:2, and the second starts at 12:0:QM-2. A semicolon also separates
// properties within one SKU, so it alone does not mark where the next SKU begins.
const std::string kSkus = "10:5:QM-1:1627207:1;20509:2;12:0:QM-2:1627207:3;20509:2;;";

const std::string kRow = row("9", "7", kSkus);

// The default SKUs agree with kSkus in price, quantity and properties, so a case gives its own
// list only to differ. A source SKU has no code; QM-1 and QM-2 in the expected rows come from the
// row itself.
SourceItem source(const std::string& price, const std::string& stock,
                  std::vector<SourceSku> skus = {{"10", "5", "1627207:1;20509:2"},
                                                 {"12", "0", "1627207:3;20509:2"}}) {
    SourceItem item;
    item.status = "onsale";
    item.price = price;
    item.stock = stock;
    item.skus = std::move(skus);
    return item;
}

TEST(SyncRow, RewritesOnlyPriceStockAndSkuValues) {
    struct Case {
        const char* name;
        SourceItem source;
        SyncRules rules;
        std::string row;
        SyncChange change;
        std::string before = kRow;  // the row before the sync
    };
    // The off-sale source still reports stock 7 and a SKU quantity of 5, yet the expected row has
    // 0 for stock and quantities and keeps the prices.
    SourceItem offSale = source("9", "7");
    offSale.state = SourceItem::State::OffSale;
    offSale.status = "instock";
    // Has no SKUs, but must end as Delisted, not ShapeChanged, so the state has to decide before
    // the SKUs are compared.
    SourceItem gone;
    gone.state = SourceItem::State::Gone;
    const SyncRules none{};
    // 120 is a percentage: 10 becomes 12 and 12 becomes 14.4.
    const SyncRules adjust{true, "120", 2, false, "", "", PriceTail::None};
    const SyncRules stock100{false, "", 2, true, "100", "", PriceTail::None};
    // 10 * 1.2 - 0.5 = 11.5, and the tail turns the last digit into 9, giving 11.9. 12 * 1.2 - 0.5
    // = 13.9 already ends in 9.
    const SyncRules ruleToNine{true, "120", 2, false, "", "-0.5", PriceTail::Nine};
    // The item's price passes, 12 * 1.2 - 14 = 0.4, but the SKU at 10 comes to 12 - 14 = -2, and
    // that alone fails the whole row.
    const SyncRules ruleBelowZero{true, "120", 2, false, "", "-14", PriceTail::None};
    const std::string skusOf100 = "10:100:QM-1:1627207:1;20509:2;12:100:QM-2:1627207:3;20509:2;;";
    const std::string skusAfterSkuPrice =
        "11.5:5:QM-1:1627207:1;20509:2;12:0:QM-2:1627207:3;20509:2;;";
    // A change is judged by the values after the rules, against the row: quantities 5 and 3 both
    // become 100, so a row that already holds 100 reports None. The ShapeChanged cases also offer
    // price 5 and stock 1, to show that neither reaches the row.
    const Case cases[] = {
        {"unchanged", source("9", "7"), none, row("9", "7", kSkus), SyncChange::None},
        {"price up", source("9.5", "7"), none, row("9.5", "7", kSkus), SyncChange::Price},
        {"a SKU's price",
         source("9", "7", {{"11.5", "5", "1627207:1;20509:2"}, {"12", "0", "1627207:3;20509:2"}}),
         none, row("9", "7", skusAfterSkuPrice), SyncChange::Price},
        {"stock to 0", source("9", "0"), none, row("9", "0", kSkus), SyncChange::Stock},
        {"both",
         source("8", "7", {{"10", "3", "1627207:1;20509:2"}, {"12", "0", "1627207:3;20509:2"}}),
         none, row("8", "7", "10:3:QM-1:1627207:1;20509:2;12:0:QM-2:1627207:3;20509:2;;"),
         SyncChange::PriceAndStock},
        // Matched by properties, not by place: the source lists them the other way round.
        {"SKUs in another order",
         source("9", "7", {{"12", "4", "1627207:3;20509:2"}, {"10", "5", "1627207:1;20509:2"}}),
         none, row("9", "7", "10:5:QM-1:1627207:1;20509:2;12:4:QM-2:1627207:3;20509:2;;"),
         SyncChange::Stock},
        {"the copy's price rule", source("10", "7"), adjust,
         row("12", "7", "12:5:QM-1:1627207:1;20509:2;14.4:0:QM-2:1627207:3;20509:2;;"),
         SyncChange::Price},
        {"the amount and the tail", source("10", "7"), ruleToNine,
         row("11.9", "7", "11.9:5:QM-1:1627207:1;20509:2;13.9:0:QM-2:1627207:3;20509:2;;"),
         SyncChange::Price},
        // One SKU at 0 or less fails the item, as a copy does: nothing is listed at 0.
        {"a rule that lists at 0", source("12", "7"), ruleBelowZero, kRow, SyncChange::Failed},
        // 库存统一为 100 on the SKUs as a copy does, but sold out stays sold out; the item keeps
        // the source's stock.
        {"stock override", source("9", "7"), stock100,
         row("9", "7", "10:100:QM-1:1627207:1;20509:2;12:0:QM-2:1627207:3;20509:2;;"),
         SyncChange::Stock},
        {"right after a copy with the stock override",
         source("9", "7", {{"10", "5", "1627207:1;20509:2"}, {"12", "3", "1627207:3;20509:2"}}),
         stock100, row("9", "7", skusOf100), SyncChange::None, row("9", "7", skusOf100)},
        {"sold out after a copy with the stock override",
         source("9", "0", {{"10", "0", "1627207:1;20509:2"}, {"12", "0", "1627207:3;20509:2"}}),
         stock100, row("9", "0", "10:0:QM-1:1627207:1;20509:2;12:0:QM-2:1627207:3;20509:2;;"),
         SyncChange::Stock, row("9", "7", skusOf100)},
        {"off sale", offSale, none,
         row("9", "0", "10:0:QM-1:1627207:1;20509:2;12:0:QM-2:1627207:3;20509:2;;"),
         SyncChange::Delisted},
        {"gone", gone, none,
         row("9", "0", "10:0:QM-1:1627207:1;20509:2;12:0:QM-2:1627207:3;20509:2;;"),
         SyncChange::Delisted},
        {"a SKU less", source("5", "1", {{"10", "5", "1627207:1;20509:2"}}), none,
         row("9", "7", kSkus), SyncChange::ShapeChanged},
        {"a property renamed",
         source("5", "1", {{"10", "5", "1627207:1;20509:9"}, {"12", "0", "1627207:3;20509:2"}}),
         none, row("9", "7", kSkus), SyncChange::ShapeChanged},
        {"a SKU more",
         source("5", "1",
                {{"10", "5", "1627207:1;20509:2"},
                 {"12", "0", "1627207:3;20509:2"},
                 {"12", "0", "1627207:4;20509:2"}}),
         none, row("9", "7", kSkus), SyncChange::ShapeChanged},
    };
    for (const Case& c : cases) {
        const SyncedRow synced = syncRow(c.before, kColumns, c.source, c.rules);
        EXPECT_EQ(synced.row, c.row) << c.name;
        EXPECT_EQ(synced.change, c.change) << c.name;
        // The title comes back unquoted, with the doubled quote as one, for failed and delisted
        // rows as well.
        EXPECT_EQ(synced.title, "a, \"b\"") << c.name;
    }
}

TEST(SyncRow, ItemWithoutSkusAndShortRows) {
    // A lone semicolon is the SKU field of an item without SKUs; the source needs an explicit {}
    // because the default list has two.
    const std::string plain = "t,9,7,\";\",41\r\n";
    EXPECT_EQ(syncRow(plain, kColumns, source("9.9", "7", {}), {}).row, "t,9.9,7,\";\",41\r\n");
    // SKUs appearing on an item that had none are a change of shape.
    EXPECT_EQ(syncRow(plain, kColumns, source("9.9", "7", {{"1", "1", "1:1"}}), {}).change,
              SyncChange::ShapeChanged);
    // The row ends before the stock column, so it fails and is handed back byte for byte.
    const SyncedRow cut = syncRow("t,9\r\n", kColumns, source("1", "1", {}), {});
    EXPECT_EQ(cut.change, SyncChange::Failed);
    EXPECT_EQ(cut.row, "t,9\r\n");
}

TEST(SyncRow, ColumnsFoundByHeaderNames) {
    // Columns are found by name, not place: the extra category column moves the price to index 2
    // and the id to 5, counted from 0.
    const auto v4 = syncColumnsOf(
        utf8ToGbk("宝贝名称,宝贝类目,宝贝价格,宝贝数量,销售属性组合,数字ID,宝贝链接 \r\n"));
    ASSERT_TRUE(v4);
    EXPECT_EQ(v4->price, 2u);
    EXPECT_EQ(v4->itemId, 5u);
    // Only the id column is lacking here, and that is enough to refuse the header.
    EXPECT_FALSE(syncColumnsOf(utf8ToGbk("宝贝名称,宝贝价格,宝贝数量,销售属性组合\r\n")));
    EXPECT_FALSE(syncColumnsOf("a,b,c\r\n"));
}

TEST(SyncRow, JournalLineRoundTripsAndRefusesDamage) {
    SourceItem item = source("9.5", "7");
    // Tab, backslash, CR and LF are part of the value and must come back from the line unchanged.
    item.skus.push_back({"1", "2", "a\tb\\c\r\n"});
    const std::string line = sourceLine("41", item);
    std::string id;
    const auto back = sourceFromLine(line, id);
    ASSERT_TRUE(back);
    EXPECT_EQ(id, "41");
    EXPECT_EQ(back->price, "9.5");
    ASSERT_EQ(back->skus.size(), 3u);
    EXPECT_EQ(back->skus[2].properties, "a\tb\\c\r\n");
    // One changed character or a cut-off half must give nothing, not an item with wrong values.
    std::string changed = line;
    changed.back() = 'x';
    EXPECT_FALSE(sourceFromLine(changed, id));
    EXPECT_FALSE(sourceFromLine(line.substr(0, line.size() / 2), id));
}

}  // namespace
}  // namespace quill
