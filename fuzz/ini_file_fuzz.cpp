// The INI text rules on hostile file content: one entry written, then read back.
//
// Input: section "\x01" key "\x01" value "\x01" file content. Without three separators the
// whole input is the content and the entry is [SAVE] type=4.
//
// A write is refused exactly for names that could not be found again. After a write, the
// entry reads back as the value (its line feeds as spaces, blanks trimmed, cut to the read
// limit), every other entry of the file reads as before, and every other line is kept.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/gbk_search.h"
#include "common/text_lines.h"
#include "fuzz_check.h"
#include "ini_reference.h"
#include "settings/ini_text.h"

namespace {

using fuzz::check;

using quill::readIniValue;
using quill::writeIniValue;

using fuzzref::ReferenceIni;
using fuzzref::trimmedBlanks;

// A name's rules, stated plainly.
bool writableSection(std::string_view s) {
    return trimmedBlanks(s) == s && s.find_first_of("\r\n") == std::string_view::npos &&
           quill::gbkFind(std::string(s) + "]", "]") == s.size();
}

bool writableKey(std::string_view k) {
    return trimmedBlanks(k) == k && k.find_first_of("\r\n=") == std::string_view::npos &&
           (k.empty() || (k.front() != ';' && k.front() != '['));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3] = {"SAVE", "type", "4"};
    std::string_view content = input;
    {
        std::string_view rest = input;
        int found = 0;
        for (; found < 3; ++found) {
            const std::size_t cut = rest.find('\x01');
            if (cut == std::string_view::npos) {
                break;
            }
            parts[found] = rest.substr(0, cut);
            rest.remove_prefix(cut + 1);
        }
        if (found == 3) {
            content = rest;
        } else {
            parts[0] = "SAVE", parts[1] = "type", parts[2] = "4";
        }
    }
    const std::string_view section = parts[0];
    const std::string_view key = parts[1];
    const std::string_view value = parts[2];

    // Reading, in one pass, the entry asked for and the first entries of the content: what a
    // plain reading finds; one line's value, trimmed and bounded.
    const ReferenceIni plain(content);
    std::vector<quill::IniName> names{{section, key}};
    for (std::size_t i = 0; i < plain.order().size() && i < 8; ++i) {
        names.push_back({plain.order()[i].first, plain.order()[i].second});
    }
    const std::vector<std::string> values = quill::readIniValues(content, names);
    check(values.size() == names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        check(values[i] == plain.value(names[i].section, names[i].key));
    }
    const std::string& before = values[0];
    check(before.size() <= quill::kIniMaxValueBytes);
    check(before.find('\n') == std::string::npos);
    check(trimmedBlanks(before) == before || before.size() == quill::kIniMaxValueBytes);

    const std::optional<std::string> result = writeIniValue(content, section, key, value);
    check(result.has_value() == (writableSection(section) && writableKey(key)));
    check(quill::isIniSectionName(section) == writableSection(section));
    check(quill::isIniKeyName(key) == writableKey(key));
    if (!result) {
        return 0;
    }
    const std::string& written = *result;

    // Every line of the result ends in CR LF.
    check(written.empty() || written.ends_with("\r\n"));
    for (std::size_t pos = written.find('\n'); pos != std::string::npos;
         pos = written.find('\n', pos + 1)) {
        check(pos > 0 && written[pos - 1] == '\r');
    }

    // The entry reads back.
    const std::string expected = fuzzref::readBack(value);
    check(readIniValue(written, section, key) == expected);

    // The other lines stay: the result is the old lines with the entry's line replaced, or
    // with the entry inserted, or with the section and the entry added at the end.
    const std::vector<std::string_view> old = quill::textLines(content);
    const std::vector<std::string_view> now = quill::textLines(written);
    const std::string entry = std::string(key) + "=" + fuzzref::oneLine(value);
    std::size_t firstDiff = 0;
    while (firstDiff < old.size() && firstDiff < now.size() && old[firstDiff] == now[firstDiff]) {
        ++firstDiff;
    }
    if (now.size() == old.size()) {
        check(firstDiff == old.size() || now[firstDiff] == entry);
        for (std::size_t i = firstDiff + 1; i < old.size(); ++i) {
            check(old[i] == now[i]);
        }
    } else if (now.size() == old.size() + 1) {
        check(now[firstDiff] == entry);
        for (std::size_t i = firstDiff; i < old.size(); ++i) {
            check(old[i] == now[i + 1]);
        }
    } else {
        check(now.size() == old.size() + 2 && firstDiff == old.size());
        check(now[old.size()] == "[" + std::string(section) + "]" && now.back() == entry);
    }

    // Every other entry reads as before.
    const ReferenceIni::Name name{section, key};
    const ReferenceIni after(written);
    check(after.values().size() == plain.values().size() + (plain.values().contains(name) ? 0 : 1));
    for (const auto& [other, found] : after.values()) {
        const bool same = ReferenceIni::SameName()(other, name);
        check(same ? found == expected
                   : plain.values().contains(other) && plain.values().at(other) == found);
    }
    return 0;
}
