#pragma once
// The text rules of an INI file, apart from the file itself: finding one entry in a file's
// content, and the content with one entry written. IniFile applies them to a file.

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

// Values are read up to this many bytes.
constexpr std::size_t kIniMaxValueBytes = 10239;

// The value of the first key of that name in a section of that name (ASCII case ignored),
// blanks around it trimmed and cut to kIniMaxValueBytes; empty when either is missing.
// Lines end in LF, with or without CR.
std::string readIniValue(std::string_view content, std::string_view section, std::string_view key);

struct IniName {
    std::string_view section;
    std::string_view key;
};

// The values of several entries, each as readIniValue gives it, in one pass over the content.
std::vector<std::string> readIniValues(std::string_view content, std::span<const IniName> names);

// Names that an entry can be written under and found by again: no line break and no blanks
// around them; in a section name no "]" and no lead byte at its end; in a key no "=", and
// no ";" or "[" at its start (the line would be a comment or a section).
bool isIniSectionName(std::string_view section);
bool isIniKeyName(std::string_view key);

// The content with key=value in place of the key's line, else after the last entry of the
// first section of that name, else in a new section at the end. Every line of the result
// ends in CR LF; no other line changes. A value is one line: each line feed in it (with the
// CR before it) is written as one space. Nothing when a name cannot be written.
std::optional<std::string> writeIniValue(std::string_view content, std::string_view section,
                                         std::string_view key, std::string_view value);

// Several entries written into one content, each as writeIniValue would write it into the
// result of the one before, with the lines split once and joined once.
class IniEdit {
  public:
    // The content must outlive the edit.
    explicit IniEdit(std::string_view content);

    // False, changing nothing, when a name cannot be written.
    bool write(std::string_view section, std::string_view key, std::string_view value);

    // Whether the key has a line where write would put it: in the first section of that name.
    bool has(std::string_view section, std::string_view key) const;

    // Every line ending in CR LF.
    std::string text() const;

  private:
    struct Place {
        std::optional<std::size_t> sectionLine;
        std::optional<std::size_t> lastEntry;  // last non-blank line of the section
        std::optional<std::size_t> keyLine;
    };
    Place find(std::string_view section, std::string_view key) const;

    std::vector<std::string_view> lines_;  // into the content or into made_
    std::deque<std::string> made_;         // the lines written; a deque keeps them in place
};

}  // namespace quill
