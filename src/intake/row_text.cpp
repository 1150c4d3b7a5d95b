/*
 * Builds list rows from page text. pageRow checks the id first and gives up before any cell is
 * made; name, price and address are then filtered character by character.
 */
#include "intake/row_text.h"

#include "common/character_references.h"
#include "common/gbk_text.h"

namespace quill {

std::string rowCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Steps by whole characters because the second byte of a GBK character may be 0x7C:
        // "\x81\x7C" is looked at as one character, so its "|" byte is not taken for a separator.
        const std::size_t len = gbkCharLength(text, i);
        const std::string_view character = text.substr(i, len);
        i += len;
        const auto byte = static_cast<unsigned char>(character[0]);
        const bool control = byte < 0x20 || byte == 0x7F;
        if (byte == '|' || control || (byte >= 0x80 && !isValidGbk(character))) {
            continue;
        }
        out += character;
    }
    return out;
}

bool isItemId(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::optional<ItemListRow> pageRow(std::string_view name, std::string_view price,
                                   std::string_view address, std::string_view id) {
    if (!isItemId(id)) {
        return std::nullopt;
    }
    // The id needs no filtering: the digit check has already ruled out separators.
    return ItemListRow{rowCellText(decodeCharacterReferences(name)), rowCellText(price),
                       rowCellText(address), std::string(id)};
}

}  // namespace quill
