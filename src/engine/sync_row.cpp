/*
 * Turns one CSV record and the source's present state of its item into the record's new bytes. The
 * header's names give the column places; syncRow then parses the record, cuts the SKU field into
 * tokens and groups them into entries, settles what kind of change it is, and at the end puts the
 * new price, stock and SKU list into a copy of the record. A row that fails or no longer matches
 * its source returns before that last step, with its bytes untouched. The functions share no
 * state: everything passes through arguments and results, so rows do not affect one another.
 */
#include "engine/sync_row.h"

#include <algorithm>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/trim.h"
#include "engine/price_adjustment.h"

namespace quill {
namespace {

// One SKU of the row's list: "price:quantity:outer id:properties", the properties' own
// "pid:vid" pairs joined by ";" as the entries are.
struct SkuEntry {
    // Index into the token list of the token that holds price, quantity and outer id;
    // rewrittenSkus goes back to it to change them.
    std::size_t firstToken = 0;
    // The text after the third colon plus any pair tokens that follow, joined by ";". It is
    // compared byte for byte with the source's property text.
    std::string properties;
};

// Gives one token more than there are separators, empty ones included: "a;b;" gives "a", "b" and
// "". Joining them with ";" therefore restores the text exactly. Looking at single bytes is sound
// in GBK, where a two-byte character's second byte is never as low as ";" or ":".
std::vector<std::string> splitTokens(std::string_view text) {
    std::vector<std::string> tokens(1);
    for (char c : text) {
        if (c == ';') {
            tokens.emplace_back();
        } else {
            tokens.back() += c;
        }
    }
    return tokens;
}

std::size_t colonCount(std::string_view token) {
    std::size_t count = 0;
    for (char c : token) {
        count += c == ':' ? 1 : 0;
    }
    return count;
}

// An entry starts at a token with price, quantity and outer id before its properties; a
// token of one colon is another property pair of the entry before it.
std::vector<SkuEntry> skuEntries(const std::vector<std::string>& tokens) {
    std::vector<SkuEntry> entries;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        // Three colons suffice, so an entry with empty properties, "10:5:A1:", still counts as
        // one.
        if (colonCount(token) >= 3) {
            std::size_t at = 0;
            // Leaves at just past the third colon. For "10:5:A1:1627207:28320" it goes 3, 5, 8,
            // and the properties are "1627207:28320".
            for (int k = 0; k < 3; ++k) {
                at = token.find(':', at) + 1;
            }
            entries.push_back({i, token.substr(at)});
        } else if (!token.empty() && !entries.empty()) {
            // A pair that comes before the first entry belongs to none and is skipped here, but it
            // stays in the tokens and so in the rewritten list.
            entries.back().properties += ";" + token;
        }
    }
    return entries;
}

// True for "0" and "00"; false for empty text, which is an unknown quantity rather than none, and
// for "0.0", since the point is not a zero digit.
bool isZero(std::string_view text) {
    const std::string trimmed = trimSpaces(text);
    return !trimmed.empty() && trimmed.find_first_not_of('0') == std::string::npos;
}

// Quotes stay where the field had them and are added where the value needs them. Inner quotes are
// doubled, so 5" is written as "5""".
std::string encodedLike(const CsvField& field, std::string_view value) {
    if (field.quoted || value.find_first_of(",\"\r\n") != std::string_view::npos) {
        return "\"" + replaceAll(value, "\"", "\"\"") + "\"";
    }
    return std::string(value);
}

// The SKU list with each entry's price and quantity given by `rewrite`, every other byte kept.
template <typename Rewrite>
std::string rewrittenSkus(std::vector<std::string> tokens, const std::vector<SkuEntry>& entries,
                          Rewrite rewrite) {
    // Each entry's first token must hold at least two colons, which skuEntries ensures by asking
    // for three. Tokens that only continue an entry are not touched.
    for (std::size_t e = 0; e < entries.size(); ++e) {
        std::string& token = tokens[entries[e].firstToken];
        const std::size_t priceEnd = token.find(':');
        const std::size_t quantityEnd = token.find(':', priceEnd + 1);
        std::string price = token.substr(0, priceEnd);
        std::string quantity = token.substr(priceEnd + 1, quantityEnd - priceEnd - 1);
        rewrite(e, price, quantity);
        // The tail begins at the second colon, so the outer id and the properties go back as they
        // were: "10:5:A1:1:2" with price 12 and quantity 7 becomes "12:7:A1:1:2".
        token = price + ":" + quantity + token.substr(quantityEnd);
    }
    std::string joined;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        joined += (i == 0 ? "" : ";") + tokens[i];
    }
    return joined;
}

}  // namespace

std::optional<SyncColumns> syncColumnsOf(std::string_view namesLine) {
    const CsvColumns at(namesLine);
    SyncColumns columns;
    // Pairs each name with the member its index goes to. The names are UTF-8 here and the header
    // is GBK, so each is converted before the search.
    const std::pair<const char*, std::size_t*> wanted[] = {
        {"宝贝名称", &columns.title},    {"宝贝价格", &columns.price}, {"宝贝数量", &columns.stock},
        {"销售属性组合", &columns.skus}, {"数字ID", &columns.itemId},
    };
    for (const auto& [utf8, into] : wanted) {
        const std::optional<std::size_t> found = at.find(utf8ToGbk(utf8));
        if (!found) {
            return std::nullopt;
        }
        *into = *found;
    }
    return columns;
}

std::string syncChangeText(SyncChange change) {
    switch (change) {
        case SyncChange::Price:
            return "价格"_gbk;
        case SyncChange::Stock:
            return "库存"_gbk;
        case SyncChange::PriceAndStock:
            return "价格和库存"_gbk;
        case SyncChange::Delisted:
            return "下架"_gbk;
        case SyncChange::ShapeChanged:
            return "规格变化"_gbk;
        case SyncChange::Failed:
            return "失败"_gbk;
        case SyncChange::None:
            break;
    }
    return {};
}

std::string syncedStock(std::string_view source, const SyncRules& rules) {
    // Tested ahead of the override: with an override of 50, "3" gives "50" but "0" and "00" give
    // "0".
    if (isZero(source)) {
        return "0";  // sold out stays sold out, whatever the override says
    }
    return rules.overrideStock ? trimSpaces(rules.stockValue) : std::string(source);
}

RuledPrice syncedPrice(std::string_view source, const SyncRules& rules) {
    // With the rule off the source's text passes unchanged and is never refused, whatever its
    // value.
    if (!rules.adjustPrice) {
        return {std::string(source), false};
    }
    return ruledPrice(source, {rules.percent, rules.amount, rules.decimals, rules.tail});
}

SyncedRow syncRow(std::string_view record, const SyncColumns& columns, const SourceItem& source,
                  const SyncRules& rules) {
    SyncedRow out;
    out.row = std::string(record);
    const std::vector<CsvField> fields = csvFields(record);
    // The highest column index the sync knows; the record must have more fields than that, or the
    // indexing below would run past the end. With 20 as the highest, 21 fields are needed.
    const std::size_t needed =
        std::max({columns.title, columns.price, columns.stock, columns.skus, columns.itemId});
    if (fields.size() <= needed) {
        out.change = SyncChange::Failed;
        out.note = "这一行的列数不够，没有改动"_gbk;
        return out;
    }
    const CsvField& priceField = fields[columns.price];
    const CsvField& stockField = fields[columns.stock];
    const CsvField& skuField = fields[columns.skus];
    out.title = fields[columns.title].value;
    // Old and new begin equal, so a row that returns early reports no new price or stock.
    out.oldPrice = out.newPrice = priceField.value;
    out.oldStock = out.newStock = stockField.value;

    const std::vector<std::string> tokens = splitTokens(skuField.value);
    const std::vector<SkuEntry> entries = skuEntries(tokens);
    std::string skus = skuField.value;
    int skuPrices = 0;
    int skuStocks = 0;
    // Covers OffSale and Gone alike. Only quantities go to 0; prices stay, and the rules, the
    // stock override included, are not applied.
    if (source.state != SourceItem::State::OnSale) {
        out.change = SyncChange::Delisted;
        out.newStock = "0";
        skus = rewrittenSkus(tokens, entries, [](std::size_t, std::string&, std::string& quantity) {
            quantity = "0";
        });
        out.note = source.state == SourceItem::State::Gone
                       ? "淘宝接口答复宝贝不存在："_gbk + source.detail
                       : "宝贝不在出售中（"_gbk + source.status + "）"_gbk;
    } else {
        // emplace keeps the first of two SKUs with the same properties, which leaves the map
        // smaller than the source's list; the last test of the shape check relies on that.
        std::map<std::string, std::size_t> bySource;
        for (std::size_t i = 0; i < source.skus.size(); ++i) {
            bySource.emplace(source.skus[i].properties, i);
        }
        std::vector<std::size_t> match;
        // match[e] becomes the source index for entry e, so the order may differ: a row listing A,
        // B against a source listing B, A gives 1, 0. The first entry without a partner ends the
        // loop and leaves match short.
        for (const SkuEntry& entry : entries) {
            const auto found = bySource.find(entry.properties);
            if (found == bySource.end()) {
                break;
            }
            match.push_back(found->second);
        }
        // Refuses a different number of SKUs, an entry the source lacks, and a source with
        // repeated properties. An item without SKUs on either side passes with 0 everywhere.
        if (entries.size() != source.skus.size() || match.size() != entries.size() ||
            bySource.size() != source.skus.size()) {
            out.change = SyncChange::ShapeChanged;
            out.note =
                "SKU有增减或属性改变，价格库存没有改动，请重新采集这个宝贝（collect --append）"_gbk;
            return out;
        }
        // A rule that lists at 0 or less fails the item as a copy does; its row stays.
        const auto refuse = [&](std::string_view from, const RuledPrice& price) {
            out.change = SyncChange::Failed;
            out.note = "价格规则得出的价格不大于0：原价 "_gbk + std::string(from) +
                       "，调整后 "_gbk + price.text;
            return out;
        };
        const RuledPrice itemPrice = syncedPrice(source.price, rules);
        if (itemPrice.refused) {
            return refuse(source.price, itemPrice);
        }
        // Every SKU price is tried before any new value is stored, because the rewrite below takes
        // the price text without looking at refused. One refused SKU thus fails the whole row
        // instead of leaving it half changed.
        for (const SourceSku& sku : source.skus) {
            if (const RuledPrice skuPrice = syncedPrice(sku.price, rules); skuPrice.refused) {
                return refuse(sku.price, skuPrice);
            }
        }
        out.newPrice = itemPrice.text;
        // A copy keeps the source's own stock for the item and puts 库存统一为 on the SKUs.
        out.newStock = source.stock;
        skus = rewrittenSkus(tokens, entries,
                             [&](std::size_t e, std::string& price, std::string& quantity) {
                                 const SourceSku& sku = source.skus[match[e]];
                                 const std::string newPrice = syncedPrice(sku.price, rules).text;
                                 const std::string newQuantity = syncedStock(sku.quantity, rules);
                                 // Counted before the assignments below, which would make both
                                 // sides equal. The comparison is of text, so "10" against "10.00"
                                 // counts as a change.
                                 skuPrices += newPrice != price ? 1 : 0;
                                 skuStocks += newQuantity != quantity ? 1 : 0;
                                 price = newPrice;
                                 quantity = newQuantity;
                             });
        // A change in the SKUs alone is enough: with the item's own price unchanged and one SKU
        // repriced, the row is still reported as a price change.
        const bool priceChanged = out.newPrice != out.oldPrice || skuPrices > 0;
        const bool stockChanged = out.newStock != out.oldStock || skuStocks > 0;
        out.change = priceChanged && stockChanged ? SyncChange::PriceAndStock
                     : priceChanged               ? SyncChange::Price
                     : stockChanged               ? SyncChange::Stock
                                                  : SyncChange::None;
        if (skuPrices > 0) {
            out.note = "SKU改价 "_gbk + std::to_string(skuPrices) + " 个"_gbk;
        }
        if (skuStocks > 0) {
            out.note += (out.note.empty() ? "" : "，"_gbk) + "SKU改库存 "_gbk +
                        std::to_string(skuStocks) + " 个"_gbk;
        }
    }
    // Back to front, so that the earlier fields' places still hold.
    std::vector<std::pair<const CsvField*, std::string>> changes{
        {&priceField, out.newPrice}, {&stockField, out.newStock}, {&skuField, skus}};
    // The header decides the order of the columns, so it is sorted out here. If a field at bytes
    // 10 to 15 grew first, one starting at 16 would no longer be there.
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return a.first->begin > b.first->begin; });
    for (const auto& [field, value] : changes) {
        // An equal value is skipped rather than encoded again, so a row without changes comes out
        // byte for byte the same.
        if (value != field->value) {
            out.row.replace(field->begin, field->end - field->begin, encodedLike(*field, value));
        }
    }
    return out;
}

}  // namespace quill
