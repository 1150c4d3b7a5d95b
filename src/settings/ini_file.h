#pragma once
// A Windows-style INI file, read and written entry by entry the way the system profile
// functions do it, so that files written by either side read the same on the other:
// sections and keys found without regard to ASCII case, a key updated in place, a new key
// added after the last entry of its section, a new section at the end of the file, CR LF
// line ends, GBK bytes, values read up to 10,239 bytes with surrounding spaces trimmed.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/ini_text.h"

namespace quill {

class IniFile {
  public:
    // path: GBK, like every path in the core.
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    // The value, or the empty text when the file, the section or the key is missing.
    std::string read(std::string_view section, std::string_view key) const;

    // Writes one entry, leaving every other line of the file as it was. The file is created
    // if missing (its folder is not). The new content replaces the old in one rename, so a
    // crash never leaves half a file. A line feed in the value is written as a space (see
    // writeIniValue). False when the file could not be written or a name cannot be.
    bool write(std::string_view section, std::string_view key, std::string_view value) const;

    // The whole content, for reading or writing many entries at once with the text rules;
    // nothing when the file cannot be read.
    std::optional<std::string> content() const;
    // Replaces the whole content in one rename. False when the file could not be written.
    bool replaceContent(std::string_view content) const;

    const std::string& path() const { return path_; }

    static constexpr std::size_t kMaxValueBytes = kIniMaxValueBytes;

  private:
    std::string path_;
};

}  // namespace quill
