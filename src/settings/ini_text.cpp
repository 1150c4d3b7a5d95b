#include "settings/ini_text.h"

#include <optional>
#include <vector>

#include "common/gbk_search.h"
#include "common/text_lines.h"

namespace quill {
namespace {

std::string trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string> sectionOf(std::string_view line) {
    const std::string trimmed = trimBlanks(line);
    if (trimmed.size() < 2 || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = gbkFind(trimmed, "]");  // "]" can be a trail byte
    if (close == npos) {
        return std::nullopt;
    }
    return trimBlanks(std::string_view(trimmed).substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for comments and lines without "=".
std::optional<std::string> keyOf(std::string_view line) {
    const std::size_t eq = line.find('=');
    const std::string trimmed = trimBlanks(line);
    if (eq == std::string_view::npos || trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    return trimBlanks(line.substr(0, eq));
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

}  // namespace

std::string readIniValue(std::string_view content, std::string_view section, std::string_view key) {
    bool inSection = false;
    for (const std::string_view line : textLines(content)) {
        if (const auto name = sectionOf(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (const auto lineKey = keyOf(line); lineKey && sameName(*lineKey, key)) {
            std::string value = trimBlanks(line.substr(line.find('=') + 1));
            if (value.size() > kIniMaxValueBytes) {
                value.resize(kIniMaxValueBytes);
            }
            return value;
        }
    }
    return {};
}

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
    if (!isIniSectionName(section) || !isIniKeyName(key)) {
        return std::nullopt;
    }
    const std::vector<std::string_view> read = textLines(content);
    std::vector<std::string> lines(read.begin(), read.end());
    // A line feed in the value would end its line and start a forged one.
    const std::string entry =
        std::string(key) + "=" + replaceAll(replaceAll(value, "\r\n", " "), "\n", " ");

    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> lastEntry;  // last non-blank line of the section
    std::optional<std::size_t> keyLine;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i])) {
            if (sectionLine) {
                break;  // the section ended
            }
            if (sameName(*name, section)) {
                sectionLine = i;
                lastEntry = i;
            }
            continue;
        }
        if (!sectionLine) {
            continue;
        }
        if (!trimBlanks(lines[i]).empty()) {
            lastEntry = i;
        }
        if (const auto lineKey = keyOf(lines[i]); lineKey && sameName(*lineKey, key)) {
            keyLine = i;
            break;
        }
    }
    if (keyLine) {
        lines[*keyLine] = entry;
    } else if (sectionLine) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastEntry) + 1, entry);
    } else {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }

    std::string written;
    for (const std::string& line : lines) {
        written += line;
        written += "\r\n";
    }
    return written;
}

}  // namespace quill
