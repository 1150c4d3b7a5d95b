#pragma once
// Loading and saving Options through options.ini.

#include <optional>
#include <string>
#include <string_view>

#include "common/problem.h"

#include "settings/options.h"

namespace quill {

// "options/options.ini" in the program's folder.
std::string optionsFilePath(const std::string& programFolder);

// Reads every key into Options; a missing file, section or key reads as the empty text.
void loadOptions(Options& options, const std::string& iniPath);

// Writes the page's values key by key, in one replacement of the file, and applies the applied
// values. Nothing when every key was written; else the problem: a value no save takes
// (ProxyAddressInvalid, nothing written), no failure mode chosen (after writing only the four
// switches), or the file that could not be written.
[[nodiscard]] std::optional<Problem> saveOptions(Options& options, const std::string& iniPath);

// Writes one section's rows from values, the file's other entries as they are.
[[nodiscard]] std::optional<Problem> saveOptionSection(const OptionsValues& values,
                                                       const std::string& iniPath,
                                                       std::string_view section);

}  // namespace quill
