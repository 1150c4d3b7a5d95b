#pragma once
// What the start of a run asks of the numbers typed on the settings page. Decided on the text
// alone: no conversion that depends on the locale or rounds.

#include <string_view>

namespace quill {

// Digits with at most one decimal point, above 0 and below 1000000, spaces (ASCII or
// full-width) around allowed: a marketplace price (at most 100000000) adjusted by less than a
// million percent keeps its digits short.
bool isPricePercent(std::string_view typed);

// Empty (adds nothing), or digits with at most one decimal point after an optional sign,
// below 100000000 either way (a marketplace price's limit), spaces around allowed: "5", "-3.5".
bool isPriceAmount(std::string_view typed);

// 1 to 9 digits, spaces around allowed.
bool isStockNumber(std::string_view typed);

}  // namespace quill
