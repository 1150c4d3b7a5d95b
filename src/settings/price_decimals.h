#pragma once
// How many decimals an adjusted price keeps, read from the "保留小数位" box.

#include <optional>
#include <string_view>

namespace quill {

constexpr int kMaxPriceDecimals = 2;  // a marketplace price is in yuan to the fen

// The box as typed, spaces around allowed: empty gives 2, a whole number gives itself up to
// 2; anything else (a sign, a point, letters) is no value, which the start refuses.
std::optional<int> priceDecimalPlaces(std::string_view typed);

}  // namespace quill
