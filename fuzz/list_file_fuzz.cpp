// The item list file on hostile bytes: byte-order marks, UTF-16, mixed line ends, "||" in odd
// places, invalid GBK.
//
// The input is read as a list file and checked against a plain reading of the file rules; the
// rows read are written and read again; a valid GBK input must read the same when it comes as
// UTF-8 or UTF-16 with a byte-order mark. The input split at "\x01" also gives rows of four
// cells, which must come back from a written file exactly when the format can hold them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/text_lines.h"
#include "intake/list_file.h"

namespace {

using quill::ItemListRow;
using quill::ListFileContent;

// Stops with the line of the property that failed.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d failed\n", line);
        std::abort();
    }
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
            fields.push_back(field);
            field.clear();
            i += 2;
            continue;
        }
        const std::size_t len = quill::gbkCharLength(line, i);
        field.append(line.substr(i, len));
        i += len;
    }
    if (!field.empty()) {
        fields.push_back(field);
    }
    return fields;
}

// The file rules read plainly, for GBK bytes.
ListFileContent reference(std::string_view text) {
    ListFileContent content;
    for (const std::string_view line : quill::textLines(text)) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() == 4 && quill::isValidGbk(line)) {
            content.rows.push_back({f[0], f[2], f[3], f[1]});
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

// A row the file can hold: valid GBK cells without line feeds or "||", a non-empty address,
// and no cell before the address ending in "|" (it would join the separator after it).
bool representable(const ItemListRow& row) {
    for (const std::string* cell : {&row.name, &row.itemId, &row.price, &row.address}) {
        if (!quill::isValidGbk(*cell) || cell->find('\n') != std::string::npos ||
            quill::gbkContains(*cell, "||")) {
            return false;
        }
    }
    return !row.address.empty() && !endsInBar(row.name) && !endsInBar(row.itemId) &&
           !endsInBar(row.price);
}

void checkWrittenRowsComeBack(const std::vector<ItemListRow>& rows) {
    const std::vector<ItemListRow> expected = afterExport(rows);
    if (!expected.empty() && startsWithMark(expected[0].name)) {
        return;  // the file would be taken for UTF-8
    }
    const ListFileContent again = quill::parseListFile(quill::listFileText(rows));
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
                  !quill::gbkContains(*cell, "||"));
        }
    }
    if (!startsWithMark(input)) {
        std::size_t lines = 0;
        for (const char c : input) {
            lines += c == '\n';
        }
        check(content.rows.size() + static_cast<std::size_t>(content.skippedLines) <= lines + 1);
        check(same(content, reference(input)));
    }

    // The rows read, written and read again. A line that ends in "||||" gives a row with an
    // empty address, which a file cannot hold.
    if (content.rows.size() <= 256) {
        std::vector<ItemListRow> rows;
        for (const ItemListRow& row : content.rows) {
            check(representable(row) || row.address.empty());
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
            check(same(quill::parseListFile("\xEF\xBB\xBF" + utf8), content));
            const std::u16string wide = quill::gbkToUtf16(input);
            check(same(quill::parseListFile(utf16Bytes(wide, true)), content));
            check(same(quill::parseListFile(utf16Bytes(wide, false)), content));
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
