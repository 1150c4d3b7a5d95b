#include "settings/options_text.h"

#include <vector>

#include "settings/ini_text.h"
#include "settings/options_table.h"

namespace quill {

void loadOptionsFromText(Options& options, std::string_view content) {
    const std::span<const OptionSetting> table = optionsTable();
    std::vector<IniName> names;
    names.reserve(table.size());
    for (const OptionSetting& setting : table) {
        names.push_back({setting.section, setting.key});
    }
    const std::vector<std::string> read = readIniValues(content, names);
    options.update([&](OptionsValues& v) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            table[i].load(v, read[i]);
        }
    });
}

OptionsSave saveOptionsToText(Options& options, std::string_view content) {
    const OptionsValues page = options.snapshot();
    IniEdit edit(content);
    for (const OptionSetting& setting : optionsTable()) {
        const std::optional<std::string> stored = setting.stored(page);
        if (!stored) {
            return {edit.text(), false};
        }
        if (setting.absentText && *stored == setting.absentText &&
            !edit.has(setting.section, setting.key)) {
            continue;
        }
        edit.write(setting.section, setting.key, *stored);
    }
    options.update([&](OptionsValues& v) {
        for (const OptionSetting& setting : optionsTable()) {
            if (setting.applySaved) {
                setting.applySaved(v, page);
            }
        }
    });
    return {edit.text(), true};
}

}  // namespace quill
