#pragma once
// Loading and saving Options through options.ini.

#include <string>

#include "settings/options.h"

namespace quill {

// A message box for the user: text and caption, GBK.
struct UserMessage {
    std::string text;
    std::string caption;
};

// "options/options.ini" in the program's folder.
std::string optionsFilePath(const std::string& programFolder);

// Reads every key into Options; a missing file, section or key reads as the empty text.
void loadOptions(Options& options, const std::string& iniPath);

// Writes the page's values key by key and applies the two applied values. Returns the
// message to show: "已经保存！", the request to choose a failure mode (after writing only the
// four switches), or the path that could not be written.
UserMessage saveOptions(Options& options, const std::string& iniPath);

}  // namespace quill
