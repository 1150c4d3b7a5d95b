#pragma once
// The settings that shape a CSV row, as the run journal records them: each one's name as the
// seller reads it on the settings page and its value as text. A journal continued with other
// values would mix rows of two kinds in one file, so a start compares the two records. A
// setting added later is one more row of the table in row_settings.cpp.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/options.h"

namespace quill {

struct RowSetting {
    std::string name;   // GBK, as the page names it
    std::string value;  // GBK, as the seller would read it; empty: not in use
    std::string saved;  // what puts the value back in force (restoreRowSettings)
    bool operator==(const RowSetting&) const = default;
};
using RowSettings = std::vector<RowSetting>;

// The record of these settings for a run whose pictures go to `pictureFolder`.
RowSettings rowSettingsOf(const OptionsValues& options, std::string_view pictureFolder);

// A setting whose value differs between a journal's record and the settings now.
struct SettingChange {
    std::string name;
    std::string then;  // empty: the record does not have it
    std::string now;   // empty: this program does not know it
    bool operator==(const SettingChange&) const = default;
};
// In the table's order, then the record's settings this program does not know. A setting not
// in use on either side (an empty value) is no change: what makes it so is named instead.
std::vector<SettingChange> changedSettings(const RowSettings& recorded, const RowSettings& now);

// The options with the record's values put back in force; none when the record holds a
// setting this program cannot put back.
std::optional<OptionsValues> restoreRowSettings(OptionsValues options, const RowSettings& recorded);

// The record as one journal line without its LF, and back; none when the line is no record.
std::string rowSettingsLine(const RowSettings& settings);
std::optional<RowSettings> parseRowSettingsLine(std::string_view line);

}  // namespace quill
