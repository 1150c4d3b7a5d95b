/*
 * Finds and changes entries in INI content held in memory. Reading and editing both ask sectionOf
 * about a line before keyOf, so "[a]=b" is a section and not a key. readIniValues passes over the
 * content once and stops when every name is found. An IniEdit splits the content into lines, looks
 * up the place afresh for each write, because earlier inserts shift the indexes, and joins the
 * lines in text().
 */
#include "settings/ini_text.h"

#include <optional>
#include <vector>

#include "common/gbk_search.h"
#include "common/text_lines.h"

namespace quill {
namespace {

// Views into the line, so that a read allocates nothing for the lines it passes over.
std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '[') {
        return std::nullopt;  // most lines, told apart without trimming them
    }
    const std::string_view trimmed = trimBlanks(line.substr(first));
    if (trimmed.size() < 2) {
        return std::nullopt;
    }
    const std::size_t close = gbkFind(trimmed, "]");  // "]" can be a trail byte
    if (close == npos) {
        return std::nullopt;
    }
    // In "[ Main ] x" the bracket is at 7, so substr(1, 6) gives " Main ", trimmed to "Main". Text
    // after the bracket is ignored.
    return trimBlanks(trimmed.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for comments and lines without "=".
std::optional<std::string_view> keyOf(std::string_view line) {
    // A plain byte search will do here: GBK trail bytes start at 0x40, above "=". The first "="
    // divides the line, so "a=b=c" has the key "a" and the value "b=c".
    const std::size_t eq = line.find('=');
    const std::string_view trimmed = trimBlanks(line);
    if (eq == std::string_view::npos || trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    return trimBlanks(line.substr(0, eq));
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string readIniValue(std::string_view content, std::string_view section, std::string_view key) {
    const IniName name{section, key};
    // One name in gives exactly one value out, found or not, so [0] exists.
    return std::move(readIniValues(content, {&name, 1})[0]);
}

std::vector<std::string> readIniValues(std::string_view content, std::span<const IniName> names) {
    std::vector<std::string> values(names.size());
    std::vector<bool> found(names.size());
    std::vector<bool> inSection(names.size());  // the current section is the name's
    std::size_t missing = names.size();
    LineCursor lines(content);
    while (missing > 0) {
        const std::optional<std::string_view> next = lines.next();
        if (!next) {
            break;
        }
        const std::string_view line = *next;
        if (const auto section = sectionOf(line)) {
            // Each section line sets all the flags anew. A section name that occurs again later is
            // therefore searched too, for the names still missing.
            for (std::size_t i = 0; i < names.size(); ++i) {
                inSection[i] = sameName(*section, names[i].section);
            }
            continue;
        }
        const auto lineKey = keyOf(line);
        if (!lineKey) {
            continue;
        }
        // The loop goes on after a match, so a key asked for twice fills both places. found, not
        // an empty value, marks a name as done: with "k=" before "k=1" the result stays empty.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (found[i] || !inSection[i] || !sameName(*lineKey, names[i].key)) {
                continue;
            }
            std::string_view value = trimBlanks(line.substr(line.find('=') + 1));
            // The cut comes after the trim, so blanks before the value don't use up the limit.
            values[i] = value.substr(0, kIniMaxValueBytes);
            found[i] = true;
            --missing;
        }
    }
    return values;
}

// Tests a name by a round trip: it is written as a section line and must read back unchanged.
// "a]b" comes back as "a" and " a" as "a", so both are refused.
bool isIniSectionName(std::string_view section) {
    // Also refuses a name that ends in a lead byte: it would take the "]" as its trail byte.
    return section.find_first_of("\r\n") == std::string_view::npos &&
           sectionOf("[" + std::string(section) + "]") == section;
}

bool isIniKeyName(std::string_view key) {
    return trimBlanks(key) == key && key.find_first_of("\r\n=") == std::string_view::npos &&
           !key.starts_with(';') && !key.starts_with('[');
}

std::optional<std::string> writeIniValue(std::string_view content, std::string_view section,
                                         std::string_view key, std::string_view value) {
    IniEdit edit(content);
    if (!edit.write(section, key, value)) {
        return std::nullopt;
    }
    return edit.text();
}

IniEdit::IniEdit(std::string_view content) : lines_(textLines(content)) {}

bool IniEdit::write(std::string_view section, std::string_view key, std::string_view value) {
    // Checked before made_ or lines_ is touched, so a refused write leaves the edit as it was.
    if (!isIniSectionName(section) || !isIniKeyName(key)) {
        return false;
    }
    // A line feed in the value would end its line and start a forged one.
    std::string& entry = made_.emplace_back(key);
    entry += '=';
    if (value.find('\n') == std::string_view::npos) {
        entry += value;
    } else {
        // CR LF goes first. Replacing the line feeds first would leave each CR behind in the
        // value.
        entry += replaceAll(replaceAll(value, "\r\n", " "), "\n", " ");
    }

    const auto [sectionLine, lastEntry, keyLine] = find(section, key);
    if (keyLine) {
        lines_[*keyLine] = entry;
    } else if (sectionLine) {
        // find sets lastEntry together with sectionLine, so it has a value here. For the lines
        // "[A]", "x=1", "", "[B]" it is 1, and a new key of A goes in at index 2, ahead of the
        // blank line.
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*lastEntry) + 1, entry);
    } else {
        // Adding to the deque leaves entry's reference valid, so it can still be used below.
        lines_.push_back(made_.emplace_back("[" + std::string(section) + "]"));
        lines_.push_back(entry);
    }
    return true;
}

IniEdit::Place IniEdit::find(std::string_view section, std::string_view key) const {
    Place place;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = sectionOf(lines_[i])) {
            if (place.sectionLine) {
                break;  // the section ended
            }
            if (sameName(*name, section)) {
                place.sectionLine = i;
                place.lastEntry = i;
            }
            continue;
        }
        if (!place.sectionLine) {
            continue;
        }
        // Comments count as entries here and blank lines don't, so a new key lands below a closing
        // comment but above the gap before the next section.
        if (!trimBlanks(lines_[i]).empty()) {
            place.lastEntry = i;
        }
        if (const auto lineKey = keyOf(lines_[i]); lineKey && sameName(*lineKey, key)) {
            place.keyLine = i;
            break;
        }
    }
    return place;
}

bool IniEdit::has(std::string_view section, std::string_view key) const {
    return find(section, key).keyLine.has_value();
}

std::string IniEdit::text() const {
    std::size_t size = 0;
    for (const std::string_view line : lines_) {
        size += line.size() + 2;
    }
    std::string written;
    written.reserve(size);
    for (const std::string_view line : lines_) {
        written += line;
        written += "\r\n";
    }
    return written;
}

}  // namespace quill
