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
    const IniFile ini(iniPath);
    const OptionsSave save = saveOptionsToText(options, ini.content().value_or(""));
    // One rename for all the entries: a crash leaves the old file or the new one.
    const bool written = ini.replaceContent(save.content);
    if (!save.complete) {
        return Problem{ProblemCode::FailureModeUnset, {}};
    }
    if (!written) {
        return Problem{ProblemCode::OptionsUnwritable, iniPath};
    }
    return std::nullopt;
}

}  // namespace quill
