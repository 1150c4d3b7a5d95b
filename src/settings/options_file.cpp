/*
 * Moves settings between Options and options.ini. The text conversion is done elsewhere on whole
 * contents; these functions read the file, pass its text through and replace it at most once per
 * call.
 */
#include "settings/options_file.h"

#include "settings/ini_file.h"
#include "settings/options_text.h"

namespace quill {

std::string optionsFilePath(const std::string& programFolder) {
    return programFolder + "/options/options.ini";
}

void loadOptions(Options& options, const std::string& iniPath) {
    loadOptionsFromText(options, IniFile(iniPath).content().value_or(""));
}

std::optional<Problem> saveOptions(Options& options, const std::string& iniPath) {
    // Comes before the file is read or the options are handed over for saving, so a refusal
    // changes neither.
    if (std::optional<Problem> refused = refusedSave(options.snapshot())) {
        return refused;
    }
    const IniFile ini(iniPath);
    const OptionsSave save = saveOptionsToText(options, ini.content().value_or(""));
    // One rename for all the entries: a crash leaves the old file or the new one.
    const bool written = ini.replaceContent(save.content);
    // Tested only after the replacement, because an incomplete save still has content to write.
    if (!save.complete) {
        return Problem{ProblemCode::FailureModeUnset, {}};
    }
    if (!written) {
        return Problem{ProblemCode::OptionsUnwritable, iniPath};
    }
    return std::nullopt;
}

std::optional<Problem> saveOptionSection(const OptionsValues& values, const std::string& iniPath,
                                         std::string_view section) {
    const IniFile ini(iniPath);
    const std::string content = ini.content().value_or("");
    const std::string written = writeSection(values, content, section);
    // Unchanged content counts as saved without a write.
    if (written != content && !ini.replaceContent(written)) {
        return Problem{ProblemCode::OptionsUnwritable, iniPath};
    }
    return std::nullopt;
}

}  // namespace quill
