/*
 * Fills an ItemRecord from the item answer that must already be in ctx.xml. Small converters turn
 * single values into the codes and forms of the row, and readItemFields calls them, applying the
 * run's replacements, price rule and stock value on the way. A price the rule refuses does not end
 * the reading: the record is filled to the end and the failure is returned last.
 */
#include "engine/item_fields.h"

#include <optional>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "common/trim.h"
#include "engine/price_adjustment.h"
#include "engine/replacements.h"

namespace quill {
namespace {

constexpr std::string_view kItem = "item_get_response/item/";

// The name may itself be a path below the item, such as "location/state".
std::string field(const ItemContext& ctx, std::string_view name) {
    std::string path(kItem);
    path += name;
    return ctx.xml.textAt(path);
}

}  // namespace

// The pairs run in order, each on the result of the one before. "&amp;" must precede "amp;":
// "A&amp;B" becomes "A B", where the other order would leave "A&B". The second pair clears what a
// doubly escaped "&amp;amp;" leaves behind.
std::string cleanTitle(std::string_view title) {
    static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
        {"&amp;", " "}, {"amp;", ""}, {"&apos;", "'"}, {"*", " "}, {"|", " "},
        {"<", " "},     {">", " "},   {".", " "},      {"?", " "},
    };
    std::string text(title);
    for (const auto& [from, to] : kReplacements) {
        text = replaceAll(text, from, to);
    }
    return text;
}

// Assistant4 swaps the two codes of the other versions, so the wrong version would name the wrong
// payer.
std::string freightPayerCode(std::string_view freightPayer, OutputVersion version) {
    if (freightPayer == "seller") {
        return version == OutputVersion::Assistant4 ? "2" : "1";
    }
    if (freightPayer == "buyer") {
        return version == OutputVersion::Assistant4 ? "1" : "2";
    }
    if (freightPayer.empty()) {
        return "0";
    }
    return std::string(freightPayer);
}

std::string closedProps(std::string_view props) {
    const std::size_t last = gbkFindLast(props, ";");
    std::string text(props);
    if (last != 0 || props.empty()) {
        text += ';';
    }
    return text;
}

std::string approveStatusCode(std::string_view status) {
    if (status.empty()) {
        return "100";
    }
    if (status == "onsale") {
        return "200";
    }
    return std::string(status);
}

// Compares exactly: an absent value or "TRUE" gives "0".
std::string warrantyFlag(std::string_view hasWarranty) {
    return hasWarranty == "true" ? "1" : "0";
}

std::optional<ItemFailure> readItemFields(const ItemContext& ctx, const std::string& itemId,
                                          ItemRecord& r) {
    const std::string n = std::to_string(ctx.worker);
    ctx.logTimed("线程："_gbk + n + "  开始获取 第："_gbk + ctx.position() +
                 " 个宝贝   基本信息！\r\n"_gbk);
    r.itemId = itemId;
    // Cleaned first, so the replacements work on the cleaned title and what they insert is not
    // cleaned again.
    r.title = applyReplacements(cleanTitle(field(ctx, "title")), ctx.options);
    r.cid = field(ctx, "cid");
    r.seller_cids = field(ctx, "seller_cids");
    r.state = field(ctx, "location/state");
    r.city = field(ctx, "location/city");
    r.price = field(ctx, "price");
    r.num = field(ctx, "num");
    r.valid_thru = field(ctx, "valid_thru");
    r.freight_payer = freightPayerCode(field(ctx, "freight_payer"), ctx.version());
    r.ems_fee = field(ctx, "ems_fee");
    r.express_fee = field(ctx, "express_fee");
    r.post_fee = field(ctx, "post_fee");
    r.list_time = field(ctx, "list_time");
    r.props = closedProps(field(ctx, "props"));
    r.modified = field(ctx, "modified");
    r.approve_status = approveStatusCode(field(ctx, "approve_status"));
    r.has_warranty = warrantyFlag(field(ctx, "has_warranty"));

    // The item's failure names its own price, else its first SKU's.
    std::optional<ItemFailure> itemRefused;
    std::optional<ItemFailure> skuRefused;
    // Gives the listed price's text even when it is refused, and overwrites an earlier refusal. As
    // the SKUs are read last to first, the one nearest the front remains: if numbers 2 and 5 are
    // refused, the failure names the price of 2.
    auto listed = [&](const std::string& source, std::string_view subject,
                      std::optional<ItemFailure>& refused) {
        RuledPrice price = listedPrice(source, ctx.options);
        if (price.refused) {
            refused = ItemFailure{FailureCause::PriceNotPositive, std::string(subject),
                                  "原价 "_gbk + source + "，调整后 "_gbk + price.text};
        }
        return std::move(price.text);
    };

    // The SKUs last to first, each put in front, so the list reads in document order.
    r.skuList.clear();
    const int skuCount = ctx.xml.childCountAt("item_get_response/item/skus");
    for (int i = 1; i <= skuCount; ++i) {
        // With three SKUs, i = 1 reads @3 and i = 3 reads @1.
        const std::string sku = "item_get_response/item/skus/@" + std::to_string(skuCount + 1 - i);
        const std::string price = listed(ctx.xml.textAt(sku + "/price"), "SKU价格"_gbk, skuRefused);
        std::string quantity = ctx.xml.textAt(sku + "/quantity");
        if (ctx.options.overrideStock) {
            // The run's own stock value takes the place of the quantity in each SKU.
            quantity = trimSpaces(ctx.options.stockValue);
        }
        // One entry is price:quantity:outer_id:properties and a semicolon. For SKUs A and B the
        // list grows from "B;" to "A;B;".
        r.skuList = trimSpaces(price + ":" + quantity + ":" + ctx.xml.textAt(sku + "/outer_id") +
                               ":" + ctx.xml.textAt(sku + "/properties") + ";" + r.skuList);
    }
    // Added whatever the count: "A;B;" becomes "A;B;;", and an item without SKUs gets ";".
    r.skuList += ';';
    // r.price still holds the answer's price here; the failure text quotes it before the
    // assignment replaces it.
    r.price = listed(r.price, "宝贝价格"_gbk, itemRefused);

    r.input_pids = field(ctx, "input_pids");
    r.input_str = field(ctx, "input_str");
    r.outer_id = field(ctx, "outer_id");
    r.property_alias = field(ctx, "property_alias") + ";";
    ctx.logTimed("线程："_gbk + n + "  获取成功 第："_gbk + ctx.position() +
                 " 个宝贝   基本信息！\r\n"_gbk);
    return itemRefused ? itemRefused : skuRefused;
}

}  // namespace quill
