#pragma once
// The settings a run applies to every item, checked before it starts: a price percentage or
// a stock number that is not a number would otherwise reach every row of the CSV file.

#include <optional>
#include <stop_token>
#include <string_view>

#include "common/problem.h"
#include "settings/options.h"

namespace quill {

// The checks of the settings table (options_table.h), in its order; the first refusal. With
// "价格调整" on, its percentage must be a number above 0 and below 1000000, its amount empty
// or a signed number below 100000000 either way, and its kept decimals ("保留小数位") empty or
// a whole number (setting_checks.h, price_decimals.h); with
// "库存统一为" on, its number must be 1 to 9 digits; a setting that is off is not checked.
// With references into a Windows folder, the folder must be an absolute drive or UNC path
// (common/windows_folder.h). The problem's detail is the text as typed.
std::optional<Problem> checkRunSettings(const OptionsValues& values);

// The table's checks that ask the network, of the settings in force: the proxy the gateway's
// requests take answers (ProxyUnreachable). Blocks for at most a few seconds.
std::optional<Problem> checkRunReach(std::string_view gatewayAddress, std::stop_token stop = {});

}  // namespace quill
