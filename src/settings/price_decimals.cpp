#include "settings/price_decimals.h"

#include <algorithm>
#include <string>

#include "common/trim.h"

namespace quill {

std::optional<int> priceDecimalPlaces(std::string_view typed) {
    const std::string text = trimSpaces(typed);
    if (text.empty()) {
        return kMaxPriceDecimals;
    }
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Compared on the text, so that a long run of digits cannot overflow.
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string::npos) {
        return 0;
    }
    if (text.size() - first > 1) {
        return kMaxPriceDecimals;
    }
    return std::min(text[first] - '0', kMaxPriceDecimals);
}

}  // namespace quill
