// The item list file on hostile bytes: byte-order marks, UTF-16, UTF-8 without a mark, mixed
// line ends, "||" in odd places, blanks around fields, invalid GBK, control characters.
//
// The input is read as a list file and checked against a plain reading of the file rules; the
// rows read are written and read again; a valid GBK input must read the same when it comes as
// UTF-8 or UTF-16 with a byte-order mark. The input split at "\x01" also gives rows of four
// cells, which must come back from a written file exactly when the format can hold them.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/text_lines.h"
#include "fuzz_check.h"
#include "intake/list_file.h"

namespace {

using fuzz::check;

using quill::ItemListRow;
using quill::ListFileContent;

// Whether the byte is a control character that makes a file binary.
bool isBinaryByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && !(b >= '\t' && b <= '\r') && b != 0x1A;
}

// The cell without ASCII spaces, tabs and full-width spaces at its ends, read by characters.
std::string trimmed(std::string_view cell) {
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < cell.size();) {
        const std::size_t len = quill::gbkCharLength(cell, i);
        characters.push_back(cell.substr(i, len));
        i += len;
    }
    auto blank = [](std::string_view c) { return c == " " || c == "\t" || c == "\xA1\xA1"; };
    std::size_t begin = 0;
    std::size_t end = characters.size();
    while (begin < end && blank(characters[begin])) {
        ++begin;
    }
    while (end > begin && blank(characters[end - 1])) {
        --end;
    }
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        out.append(characters[i]);
    }
    return out;
}

// Whether the bytes are UTF-8 by the standard's table of well-formed sequences.
bool wellFormedUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = [&](std::size_t k) {
            return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0x100u;
        };
        auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
        if (b(0) < 0x80) {
            i += 1;
        } else if (in(b(0), 0xC2, 0xDF) && in(b(1), 0x80, 0xBF)) {
            i += 2;
        } else if ((b(0) == 0xE0 && in(b(1), 0xA0, 0xBF)) ||
                   (in(b(0), 0xE1, 0xEC) && in(b(1), 0x80, 0xBF)) ||
                   (b(0) == 0xED && in(b(1), 0x80, 0x9F)) ||
                   (in(b(0), 0xEE, 0xEF) && in(b(1), 0x80, 0xBF))) {
            if (!in(b(2), 0x80, 0xBF)) {
                return false;
            }
            i += 3;
        } else if ((b(0) == 0xF0 && in(b(1), 0x90, 0xBF)) ||
                   (in(b(0), 0xF1, 0xF3) && in(b(1), 0x80, 0xBF)) ||
                   (b(0) == 0xF4 && in(b(1), 0x80, 0x8F))) {
            if (!in(b(2), 0x80, 0xBF) || !in(b(3), 0x80, 0xBF)) {
                return false;
            }
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// Whether text without a mark is taken for UTF-8.
bool readAsUtf8(std::string_view text) {
    return !quill::isAscii(text) && wellFormedUtf8(text);
}

// Splits a line at every "||" that starts a character; an empty text after the last one is
// not a field, and an empty line has none.
std::vector<std::string> fieldsOf(std::string_view line) {
    std::vector<std::string> fields;
    if (line.empty()) {
        return fields;
    }
    std::string field;
    for (std::size_t i = 0; i < line.size();) {
        if (line.substr(i, 2) == "||") {
            fields.push_back(trimmed(field));
            field.clear();
            i += 2;
            continue;
        }
        const std::size_t len = quill::gbkCharLength(line, i);
        field.append(line.substr(i, len));
        i += len;
    }
    if (!field.empty()) {
        fields.push_back(trimmed(field));
    }
    return fields;
}

// A line that is one item address alone: "http://" or "https://" in any letter case, no
// blank, control, non-ASCII byte, quote, angle bracket or bar, and a first "id" parameter of
// digits in its query; its id, else empty.
std::string bareAddressId(const std::string& line) {
    std::string lower = line;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
        return {};
    }
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || std::strchr("\"'<>|", c) != nullptr) {
            return {};
        }
    }
    const std::size_t query = line.find('?');
    if (query == std::string::npos) {
        return {};
    }
    const std::string rest = line.substr(query + 1, line.find('#', query) - query - 1);
    std::size_t at = 0;
    while (at <= rest.size()) {
        const std::size_t end = std::min(rest.find('&', at), rest.size());
        const std::string pair = rest.substr(at, end - at);
        if (pair.rfind("id=", 0) == 0) {
            const std::string id = pair.substr(3);
            const bool digits =
                !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
            return digits ? id : std::string();
        }
        at = end + 1;
    }
    return {};
}

// The file rules read plainly, for GBK bytes.
ListFileContent reference(std::string_view text) {
    ListFileContent content;
    for (const char c : text) {
        if (isBinaryByte(c)) {
            return content;
        }
    }
    for (const std::string_view untrimmed : quill::textLines(text)) {
        const std::string line = trimmed(untrimmed);
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() == 4 && quill::isValidGbk(line)) {
            content.rows.push_back({f[0], f[2], f[3], f[1]});
        } else if (const std::string id = bareAddressId(line); !id.empty()) {
            content.rows.push_back({"", "", line, id});
        } else if (!line.empty()) {
            ++content.skippedLines;
        }
    }
    return content;
}

bool same(const ListFileContent& a, const ListFileContent& b) {
    return a.rows == b.rows && a.skippedLines == b.skippedLines && a.readable == b.readable;
}

bool startsWithMark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE") ||
           text.starts_with("\xFE\xFF");
}

// Spaces the export takes off the front of its text: ASCII and full-width.
std::string withoutLeadingSpaces(std::string_view text) {
    for (;;) {
        if (text.starts_with(' ')) {
            text.remove_prefix(1);
        } else if (text.starts_with("\xA1\xA1")) {
            text.remove_prefix(2);
        } else {
            return std::string(text);
        }
    }
}

// The rows a written file gives back: the first name without its leading spaces.
std::vector<ItemListRow> afterExport(std::vector<ItemListRow> rows) {
    if (!rows.empty()) {
        rows[0].name = withoutLeadingSpaces(rows[0].name);
    }
    return rows;
}

// Whether ends in a "|" that is a character of its own (not the trail byte of one).
bool endsInBar(std::string_view cell) {
    std::size_t last = quill::npos;
    for (std::size_t i = 0; i < cell.size(); i += quill::gbkCharLength(cell, i)) {
        last = i;
    }
    return last != quill::npos && cell.substr(last) == "|";
}

// A row the file can hold: valid GBK cells without line feeds, "||", blanks at their ends or
// binary bytes, a non-empty address, and no cell before the address ending in "|" (it would
// join the separator after it).
bool representable(const ItemListRow& row) {
    for (const std::string* cell : {&row.name, &row.itemId, &row.price, &row.address}) {
        if (!quill::isValidGbk(*cell) || cell->find('\n') != std::string::npos ||
            quill::gbkContains(*cell, "||") || trimmed(*cell) != *cell) {
            return false;
        }
        for (const char c : *cell) {
            if (isBinaryByte(c)) {
                return false;
            }
        }
    }
    return !row.address.empty() && !endsInBar(row.name) && !endsInBar(row.itemId) &&
           !endsInBar(row.price);
}

void checkWrittenRowsComeBack(const std::vector<ItemListRow>& rows) {
    const std::vector<ItemListRow> expected = afterExport(rows);
    const std::string text = quill::listFileText(rows);
    if ((!expected.empty() && startsWithMark(expected[0].name)) || readAsUtf8(text)) {
        return;  // the file would be taken for UTF-8 or UTF-16
    }
    const ListFileContent again = quill::parseListFile(text);
    check(again.rows == expected);
    check(again.skippedLines == 0);
}

std::string utf16Bytes(std::u16string_view wide, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t c : wide) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const ListFileContent content = quill::parseListFile(input);

    // Counts and cells.
    check(content.readable && content.skippedLines >= 0);
    for (const ItemListRow& row : content.rows) {
        for (const std::string* cell : {&row.name, &row.itemId, &row.price, &row.address}) {
            check(quill::isValidGbk(*cell) && cell->find('\n') == std::string::npos &&
                  !quill::gbkContains(*cell, "||") && trimmed(*cell) == *cell);
        }
    }
    if (!startsWithMark(input)) {
        std::size_t lines = 0;
        for (const char c : input) {
            lines += c == '\n';
        }
        check(content.rows.size() + static_cast<std::size_t>(content.skippedLines) <= lines + 1);
        check(same(content,
                   reference(readAsUtf8(input) ? quill::utf8ToGbk(input) : std::string(input))));
    }

    // The rows read, written and read again. A line that ends in "||||" gives a row with an
    // empty address, and "a| ||" a name ending in "|": a file cannot hold them.
    if (content.rows.size() <= 256) {
        std::vector<ItemListRow> rows;
        for (const ItemListRow& row : content.rows) {
            if (representable(row)) {
                rows.push_back(row);
            }
        }
        checkWrittenRowsComeBack(rows);
    }

    // The same text in UTF-8 or UTF-16, marked as such.
    if (!startsWithMark(input) && quill::isValidGbk(input) &&
        input.find('\0') == std::string_view::npos) {
        const std::string utf8 = quill::gbkToUtf8(input);
        if (quill::utf8ToGbk(utf8) == input) {
            const ListFileContent asGbk = reference(input);
            check(same(quill::parseListFile("\xEF\xBB\xBF" + utf8), asGbk));
            if (!quill::isAscii(utf8)) {
                check(same(quill::parseListFile(utf8), asGbk));
            }
            const std::u16string wide = quill::gbkToUtf16(input);
            check(same(quill::parseListFile(utf16Bytes(wide, true)), asGbk));
            check(same(quill::parseListFile(utf16Bytes(wide, false)), asGbk));
        }
    }

    // Rows made of the input's pieces.
    std::vector<std::string> cells;
    for (std::size_t pos = 0; pos <= input.size() && cells.size() < 64;) {
        std::size_t cut = input.find('\x01', pos);
        if (cut == std::string_view::npos) {
            cut = input.size();
        }
        cells.emplace_back(input.substr(pos, cut - pos));
        pos = cut + 1;
    }
    std::vector<ItemListRow> rows;
    for (std::size_t i = 0; i + 4 <= cells.size(); i += 4) {
        ItemListRow row{cells[i], cells[i + 2], cells[i + 3], cells[i + 1]};
        if (representable(row)) {
            rows.push_back(std::move(row));
        }
    }
    checkWrittenRowsComeBack(rows);
    return 0;
}
