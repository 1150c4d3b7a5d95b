/*
 * Both functions walk the settings table in its order and return the first problem a row reports,
 * so later rows are not asked. A row without the check in question is skipped, and nullopt means
 * that none objected.
 */
#include "settings/run_settings_check.h"

#include "settings/options_table.h"

namespace quill {

std::optional<Problem> checkRunSettings(const OptionsValues& values) {
    for (const OptionSetting& setting : optionsTable()) {
        if (setting.check) {
            if (std::optional<Problem> problem = setting.check(values)) {
                return problem;
            }
        }
    }
    return std::nullopt;
}

std::optional<Problem> checkRunReach(std::string_view gatewayAddress, std::stop_token stop) {
    for (const OptionSetting& setting : optionsTable()) {
        if (setting.reachCheck) {
            if (std::optional<Problem> problem = setting.reachCheck(gatewayAddress, stop)) {
                return problem;
            }
        }
    }
    return std::nullopt;
}

}  // namespace quill
