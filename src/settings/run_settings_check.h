#pragma once
// The settings a run applies to every item, checked before it starts: a price percentage or
// a stock number that is not a number would otherwise reach every row of the CSV file.

#include <optional>

#include "common/problem.h"
#include "settings/options.h"

namespace quill {

// With "价格调整" on, its percentage must be digits with at most one decimal point, above 0
// and below 1000000: a marketplace price (at most 100000000) adjusted by less than a million
// percent stays below the 13 digits the CSV writes before it turns to exponent form.
// Its kept decimals ("保留小数位") must be empty or a whole number (settings/price_decimals.h).
// With "库存统一为" on, its number must be 1 to 9 digits. Spaces around either (ASCII or
// full-width) are allowed; the run trims them too. A setting that is off is not checked.
// With references into a Windows folder, the folder must be an absolute drive or UNC path
// (common/windows_folder.h). The problem's detail is the text as typed.
std::optional<Problem> checkRunSettings(const OptionsValues& values);

}  // namespace quill
