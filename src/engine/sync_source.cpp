/*
 * Takes an item out of the gateway's XML answer and converts it to a journal line and back. A line
 * is the mark, a space, a 32-character MD5 text, a space, then tab-separated fields: id, state,
 * status, detail, price, stock, and three more for each SKU. sourceLine and sourceFromLine each
 * spell out this order, so a change to one needs the same change in the other.
 */
#include "engine/sync_source.h"

#include <vector>

#include "common/md5_text.h"
#include "engine/line_escape.h"

namespace quill {
namespace {

constexpr std::string_view kMark = "item";

std::string escaped(std::string_view text) {
    return lineEscaped(text, LineTabs::Escaped);
}

// Empty fields are kept, so positions hold. The views point into the line, which must outlive
// them.
std::vector<std::string_view> tabFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

// These letters are stored in journals and must match the reader, which takes any letter other
// than S or O as Gone.
char stateMark(SourceItem::State state) {
    return state == SourceItem::State::OnSale    ? 'S'
           : state == SourceItem::State::OffSale ? 'O'
                                                 : 'G';
}

}  // namespace

SourceItem sourceItemOf(const XmlDocument& xml) {
    constexpr std::string_view kItem = "item_get_response/item/";
    const auto field = [&](std::string_view name) {
        return xml.textAt(std::string(kItem) + std::string(name));
    };
    SourceItem item;
    item.status = field("approve_status");
    // An empty or unfamiliar status counts as off sale. Gone is never set here; SyncRun sets it
    // when the item is not found.
    item.state = item.status == "onsale" ? SourceItem::State::OnSale : SourceItem::State::OffSale;
    item.price = field("price");
    item.stock = field("num");
    const int count = xml.childCountAt("item_get_response/item/skus");
    // The path's child numbers start at 1, not 0.
    for (int i = 1; i <= count; ++i) {
        const std::string sku = "item_get_response/item/skus/@" + std::to_string(i);
        item.skus.push_back({xml.textAt(sku + "/price"), xml.textAt(sku + "/quantity"),
                             xml.textAt(sku + "/properties")});
    }
    return item;
}

std::string sourceLine(std::string_view itemId, const SourceItem& item) {
    std::string fields = escaped(itemId) + "\t" + stateMark(item.state) + "\t" +
                         escaped(item.status) + "\t" + escaped(item.detail) + "\t" +
                         escaped(item.price) + "\t" + escaped(item.stock);
    for (const SourceSku& sku : item.skus) {
        fields += "\t" + escaped(sku.price) + "\t" + escaped(sku.quantity) + "\t" +
                  escaped(sku.properties);
    }
    // The digest covers the escaped text, tabs included, so a reader can check it before splitting
    // anything.
    return std::string(kMark) + " " + md5Text(fields) + " " + fields;
}

std::optional<SourceItem> sourceFromLine(std::string_view line, std::string& itemId) {
    constexpr std::size_t kDigest = 32;
    // The shortest line accepted is 4 + 32 + 2 = 38 characters. The size is tested first, which
    // keeps the looks at positions 4 and 37 inside the line.
    if (!line.starts_with(kMark) || line.size() < kMark.size() + kDigest + 2 ||
        line[kMark.size()] != ' ' || line[kMark.size() + 1 + kDigest] != ' ') {
        return std::nullopt;
    }
    const std::string_view digest = line.substr(kMark.size() + 1, kDigest);
    const std::string_view rest = line.substr(kMark.size() + kDigest + 2);
    if (md5Text(rest) != digest) {
        return std::nullopt;  // torn or changed
    }
    const std::vector<std::string_view> f = tabFields(rest);
    // Six fixed fields and three for each SKU: 12 fields mean two SKUs, 10 are refused. Testing
    // for fewer than six first keeps the unsigned subtraction from wrapping.
    if (f.size() < 6 || (f.size() - 6) % 3 != 0 || f[1].size() != 1) {
        return std::nullopt;
    }
    // The digest held: every field is as the writer escaped it.
    std::vector<std::string> texts;
    for (const std::string_view field : f) {
        std::optional<std::string> text = lineUnescaped(field, LineTabs::Escaped);
        if (!text) {
            return std::nullopt;
        }
        texts.push_back(std::move(*text));
    }
    SourceItem item;
    const char state = f[1][0];
    item.state = state == 'S'   ? SourceItem::State::OnSale
                 : state == 'O' ? SourceItem::State::OffSale
                                : SourceItem::State::Gone;
    item.status = texts[2];
    item.detail = texts[3];
    item.price = texts[4];
    item.stock = texts[5];
    for (std::size_t i = 6; i < texts.size(); i += 3) {
        item.skus.push_back({texts[i], texts[i + 1], texts[i + 2]});
    }
    // Set last, so a refused line leaves the caller's id as it was.
    itemId = texts[0];
    return item;
}

}  // namespace quill
