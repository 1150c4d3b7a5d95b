#pragma once
// The item's description: cleaned for a quoted CSV field and, when the user asks for it,
// its pictures stored beside the CSV file and referenced as local files.

#include <functional>
#include <string>
#include <string_view>

#include "engine/item_context.h"

namespace quill {

// The description as the answer gives it, made fit for a quoted CSV field: quotes doubled
// (raw ones and "&quot;"), commas full-width, "&lt;"/"&gt;" decoded, "&amp;nbsp;" as a
// space, CR LF removed.
std::string cleanDescription(std::string_view desc);

// Each byte of the GBK text as "%" and two upper-case hexadecimal digits.
std::string percentEncodeGbk(std::string_view text);

// The cleaned description in record.desc, and its pictures downloaded and referenced when the
// options ask for it. announceOthers, when given, is called once the pictures found first are
// announced for download (or at once when none will be), so that the item's other pictures
// queue behind them in the order they are stored.
void processDescription(const ItemContext& ctx, ItemRecord& record,
                        const std::function<void()>& announceOthers = {});

}  // namespace quill
