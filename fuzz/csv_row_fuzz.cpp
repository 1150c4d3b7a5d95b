// CSV rows of both versions from hostile item fields, read back by a strict CSV reader.
//
// Input: the record's fields split at "\x01", in the order of ItemRecord (the description as
// the gateway gives it), then three replacement pairs and the mall host. The title and the
// description go through the run's own cleaning and replacements first.
//
// Every row is one record of 46 (4.X) or 44 (5.X) fields, ends in CR LF and has no line break
// outside quotes; each field reads back as the value written, and the description as its
// cleaned text with the replacements applied as typed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "engine/csv_row.h"
#include "engine/description.h"
#include "engine/item_fields.h"
#include "engine/replacements.h"
#include "fuzz_check.h"
#include "settings/options.h"

namespace {

using fuzz::check;

using quill::ItemRecord;
using quill::operator""_gbk;

// One record by the strict rules: a field is either bare (no quote in it) or wholly quoted
// with its quotes doubled; fields are separated by commas; the record ends with its CR LF.
std::optional<std::vector<std::string>> readRecord(std::string_view row) {
    if (!row.ends_with("\r\n")) {
        return std::nullopt;
    }
    row.remove_suffix(2);
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        std::string field;
        if (i < row.size() && row[i] == '"') {
            ++i;
            for (;;) {
                if (i >= row.size()) {
                    return std::nullopt;  // unclosed quote
                }
                if (row[i] == '"') {
                    if (i + 1 < row.size() && row[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += row[i++];
            }
        } else {
            while (i < row.size() && row[i] != ',') {
                if (row[i] == '"' || row[i] == '\r' || row[i] == '\n') {
                    return std::nullopt;  // a quote or a line break in a bare field
                }
                field += row[i++];
            }
        }
        fields.push_back(std::move(field));
        if (i == row.size()) {
            return fields;
        }
        if (row[i] != ',') {
            return std::nullopt;  // text after a closing quote
        }
        ++i;
    }
}

// The description as the reader should see it: cleaned with plain quotes, then replaced.
std::string descriptionMeant(std::string_view raw, const quill::OptionsValues& options) {
    std::string text = quill::replaceAll(raw, "&quot;", "\"");
    text = quill::replaceAll(text, ",", "，"_gbk);
    text = quill::replaceAll(text, "&lt;", "<");
    text = quill::replaceAll(text, "&gt;", ">");
    text = quill::replaceAll(text, "&amp;nbsp;", " ");
    text = quill::replaceAll(text, "\r\n", "");
    return quill::applyReplacements(text, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> cells;
    for (std::size_t pos = 0; pos <= input.size() && cells.size() < 32;) {
        std::size_t cut = input.find('\x01', pos);
        if (cut == std::string_view::npos || cells.size() == 31) {
            cut = input.size();
        }
        cells.emplace_back(input.substr(pos, cut - pos));
        pos = cut + 1;
    }
    cells.resize(32);

    ItemRecord r;
    std::string* const fields[] = {
        &r.itemId,
        &r.title,
        &r.cid,
        &r.seller_cids,
        &r.state,
        &r.city,
        &r.price,
        &r.num,
        &r.valid_thru,
        &r.freight_payer,
        &r.ems_fee,
        &r.express_fee,
        &r.post_fee,
        &r.list_time,
        &r.props,
        &r.modified,
        &r.approve_status,
        &r.has_warranty,
        &r.skuList,
        &r.input_pids,
        &r.input_str,
        &r.outer_id,
        &r.property_alias,
        &r.desc,
        &r.pictureList,
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        *fields[i] = cells[i];
    }
    quill::OptionsValues options;
    options.replacements = {
        {{cells[25], cells[26]}, {cells[27], cells[28]}, {cells[29], cells[30]}}};
    const std::string& mallHost = cells[31];
    const std::string rawDesc = r.desc;
    r.title = quill::applyReplacements(quill::cleanTitle(r.title), options);
    r.desc = quill::applyReplacements(quill::cleanDescription(rawDesc), options,
                                      quill::QuoteRule::Doubled);
    const std::string desc = descriptionMeant(rawDesc, options);

    const std::vector<std::string> expected4 = {
        r.title,
        r.cid,
        r.seller_cids,
        "0",
        r.state,
        r.city,
        "b",
        r.price,
        "0",
        r.num,
        r.valid_thru,
        r.freight_payer,
        r.post_fee,
        r.ems_fee,
        r.express_fee,
        "",
        "",
        "0",
        r.has_warranty,
        "1",
        "0",
        "1",
        r.list_time,
        "",
        desc,
        "",
        r.props,
        "",
        "",
        "0",
        "0",
        r.modified,
        r.approve_status,
        "",
        "0",
        r.pictureList,
        "",
        r.skuList,
        r.input_pids,
        r.input_str,
        r.outer_id,
        r.property_alias + ";",
        "0",
        r.itemId,
        r.itemId,
        "http://" + mallHost + "/item.htm?id=" + r.itemId + "&"};
    const std::vector<std::string> expected5 = {r.title,
                                                r.cid,
                                                r.seller_cids,
                                                "1",
                                                r.state,
                                                r.city,
                                                "b",
                                                r.price,
                                                "0",
                                                r.num,
                                                r.valid_thru,
                                                r.freight_payer,
                                                r.post_fee,
                                                r.ems_fee,
                                                r.express_fee,
                                                "0",
                                                r.has_warranty,
                                                "1",
                                                "0",
                                                r.list_time,
                                                desc,
                                                r.props,
                                                "0",
                                                "0",
                                                r.modified,
                                                r.approve_status,
                                                "",
                                                "0",
                                                r.pictureList,
                                                "",
                                                r.skuList,
                                                r.input_pids,
                                                r.input_str,
                                                r.outer_id,
                                                r.property_alias,
                                                "0",
                                                r.itemId,
                                                "0",
                                                "2",
                                                "",
                                                "1",
                                                "0",
                                                "0",
                                                ""};
    check(expected4.size() == 46 && expected5.size() == 44);

    const auto row4 = readRecord(quill::csvRow4(r, mallHost));
    check(row4.has_value() && *row4 == expected4);
    const auto row5 = readRecord(quill::csvRow5(r));
    check(row5.has_value() && *row5 == expected5);
    return 0;
}
