#pragma once
// List rows from text read off a page (or typed): the list file writes a row as
// "name||itemId||price||address" on one line, so no cell may hold a "|" or a line break, and
// an id must be an id.

#include <optional>
#include <string>
#include <string_view>

#include "common/item_list.h"

namespace quill {

// The text with every "|", every control character (below 0x20, and 0x7F) and every byte
// that is not part of a GBK character removed. The last keeps a half character from joining
// the separator after it: "\x81" + "||" would read as one character and one "|".
std::string rowCellText(std::string_view text);

// True for one or more ASCII digits and nothing else.
bool isItemId(std::string_view text);

// The row, each cell through rowCellText, the name's character references decoded first (a
// decoded "|" or line break is removed like a typed one); nothing when id is not an item id.
std::optional<ItemListRow> pageRow(std::string_view name, std::string_view price,
                                   std::string_view address, std::string_view id);

}  // namespace quill
