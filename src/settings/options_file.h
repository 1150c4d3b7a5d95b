#pragma once
// Loading and saving Options through options.ini.

#include <optional>
#include <string>

#include "common/problem.h"

#include "settings/options.h"

namespace quill {

// "options/options.ini" in the program's folder.
std::string optionsFilePath(const std::string& programFolder);

// Reads every key into Options; a missing file, section or key reads as the empty text.
void loadOptions(Options& options, const std::string& iniPath);

// Writes the page's values key by key and applies the two applied values. Nothing when every
// key was written; else the problem: no failure mode chosen (after writing only the four
// switches), or the file that could not be written.
[[nodiscard]] std::optional<Problem> saveOptions(Options& options, const std::string& iniPath);

}  // namespace quill
