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

namespace {

// Every row of the section has an absent text: it is written whole or not at all.
bool writtenWhole(std::string_view section) {
    for (const OptionSetting& setting : optionsTable()) {
        if (setting.section == section && !setting.absentText) {
            return false;
        }
    }
    return true;
}

// Such a section left out: every row would write its absent text and no key has a value.
bool leftOut(std::string_view section, const OptionsValues& page, std::string_view content) {
    for (const OptionSetting& setting : optionsTable()) {
        if (setting.section != section) {
            continue;
        }
        const std::optional<std::string> stored = setting.stored(page);
        if (!stored || *stored != setting.absentText ||
            !readIniValue(content, setting.section, setting.key).empty()) {
            return false;
        }
    }
    return true;
}

// Writes the rows (of one section, when given) in the table's order; false when a row has
// nothing to write, which ends the writing there.
bool writeRows(IniEdit& edit, const OptionsValues& page, std::string_view content,
               std::string_view onlySection) {
    for (const OptionSetting& setting : optionsTable()) {
        if (!onlySection.empty() && setting.section != onlySection) {
            continue;
        }
        const std::optional<std::string> stored = setting.stored(page);
        if (!stored) {
            return false;
        }
        if (setting.absentText && *stored == setting.absentText &&
            (writtenWhole(setting.section) ? leftOut(setting.section, page, content)
                                           : !edit.has(setting.section, setting.key))) {
            continue;
        }
        edit.write(setting.section, setting.key, *stored);
    }
    return true;
}

}  // namespace

std::optional<Problem> refusedSave(const OptionsValues& page) {
    for (const OptionSetting& setting : optionsTable()) {
        if (setting.refusesSave) {
            if (std::optional<Problem> problem = setting.refusesSave(page)) {
                return problem;
            }
        }
    }
    return std::nullopt;
}

std::string writeSection(const OptionsValues& values, std::string_view content,
                         std::string_view section) {
    // Nothing to remember: the content keeps every byte, its line ends too.
    if (writtenWhole(section) && leftOut(section, values, content)) {
        return std::string(content);
    }
    IniEdit edit(content);
    writeRows(edit, values, content, section);
    return edit.text();
}

OptionsSave saveOptionsToText(Options& options, std::string_view content) {
    const OptionsValues page = options.snapshot();
    IniEdit edit(content);
    if (!writeRows(edit, page, content, {})) {
        return {edit.text(), false};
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
