#pragma once
// The INI reading rules stated plainly, for the fuzz targets to hold the product's reader and
// writer against: every entry of a content read in one pass.
//
// Lines end at LF (one CR before it dropped, and a CR that ends the text). Blanks are space
// and tab. A section line is "[" name "]" with blanks around, where "]" is the first one that
// starts a GBK character; the name is trimmed. An entry line lies in a section, holds "=" and
// does not start with ";" once trimmed; its key is the trimmed text before the first "=", its
// value the trimmed text after it, cut to the read limit. Names match without regard to ASCII
// case, and a name asked for finds the first entry of that key in any section of that name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/gbk_text.h"
#include "settings/ini_text.h"

namespace fuzzref {

inline std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

inline char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A value as its one line holds it: each line feed (with a CR before it) as a space.
inline std::string oneLine(std::string_view value) {
    std::string line;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.substr(i, 2) == "\r\n") {
            continue;  // its LF makes the space
        }
        line += value[i] == '\n' ? ' ' : value[i];
    }
    return line;
}

// What a reader finds after a value is written.
inline std::string readBack(std::string_view value) {
    return std::string(trimmedBlanks(oneLine(value)).substr(0, quill::kIniMaxValueBytes));
}

inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowered(a[i]) != lowered(b[i])) {
            return false;
        }
    }
    return true;
}

// Every entry of a content, found in one pass. Names and values are views into the content,
// which must outlive the reading.
class ReferenceIni {
  public:
    using Name = std::pair<std::string_view, std::string_view>;  // section and key
    struct NameHash {
        std::size_t operator()(const Name& name) const {
            std::size_t hash = 14695981039346656037u;
            for (const std::string_view part : {name.first, name.second}) {
                for (const char c : part) {
                    hash = (hash ^ static_cast<unsigned char>(lowered(c))) * 1099511628211u;
                }
                hash = (hash ^ 0x100) * 1099511628211u;  // where the section ends
            }
            return hash;
        }
    };
    struct SameName {
        bool operator()(const Name& a, const Name& b) const {
            return sameName(a.first, b.first) && sameName(a.second, b.second);
        }
    };
    using Values = std::unordered_map<Name, std::string_view, NameHash, SameName>;

    explicit ReferenceIni(std::string_view content) {
        bool inSection = false;
        std::string_view section;
        for (std::size_t pos = 0; pos < content.size();) {
            std::size_t end = content.find('\n', pos);
            if (end == std::string_view::npos) {
                end = content.size();
            }
            std::string_view line = content.substr(pos, end - pos);
            pos = end + 1;
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            if (const auto name = sectionName(line)) {
                inSection = true;
                section = *name;
                continue;
            }
            const std::size_t eq = line.find('=');
            const std::string_view t = trimmedBlanks(line);
            if (!inSection || eq == std::string_view::npos || t.empty() || t.front() == ';') {
                continue;
            }
            const Name name{section, trimmedBlanks(line.substr(0, eq))};
            const std::string_view value = trimmedBlanks(line.substr(eq + 1));
            if (values_.emplace(name, value.substr(0, quill::kIniMaxValueBytes)).second) {
                order_.push_back(name);
            }
        }
    }

    // The value found for the names, empty when there is none.
    std::string_view value(std::string_view section, std::string_view key) const {
        const auto it = values_.find({section, key});
        return it == values_.end() ? std::string_view() : it->second;
    }

    const Values& values() const { return values_; }
    // The names of the entries found, in the order of the content.
    const std::vector<Name>& order() const { return order_; }

  private:
    static std::optional<std::string_view> sectionName(std::string_view line) {
        const std::string_view t = trimmedBlanks(line);
        if (t.size() < 2 || t.front() != '[') {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < t.size(); i += quill::gbkCharLength(t, i)) {
            if (t[i] == ']') {
                return trimmedBlanks(t.substr(1, i - 1));
            }
        }
        return std::nullopt;
    }

    Values values_;
    std::vector<Name> order_;
};

}  // namespace fuzzref
