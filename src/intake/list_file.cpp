#include "intake/list_file.h"

#include <fstream>
#include <sstream>

#include "common/file_replace.h"
#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "common/text_lines.h"
#include "common/trim.h"

namespace quill {
namespace {

// The file's bytes as GBK text, by its byte-order mark.
std::string asGbk(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return utf8ToGbk(bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            wide.push_back(static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b)));
        }
        return utf16ToGbk(wide);
    }
    return std::string(bytes);
}

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    if (line.empty()) {
        return fields;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t bar = gbkFind(line, "||", pos);
        if (bar == npos) {
            if (pos < line.size()) {
                fields.emplace_back(line.substr(pos));
            }
            return fields;
        }
        fields.emplace_back(line.substr(pos, bar - pos));
        pos = bar + 2;
    }
}

}  // namespace

ListFileContent parseListFile(std::string_view bytes) {
    ListFileContent content;
    const std::string text = asGbk(bytes);
    for (const std::string_view line : textLines(text)) {
        std::vector<std::string> fields = splitFields(line);
        if (fields.size() == 4 && isValidGbk(line)) {
            content.rows.push_back({std::move(fields[0]), std::move(fields[2]),
                                    std::move(fields[3]), std::move(fields[1])});
        } else if (!line.empty()) {
            ++content.skippedLines;
        }
    }
    return content;
}

ListFileContent readListFile(const std::string& gbkPath) {
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    if (!in) {
        ListFileContent unreadable;
        unreadable.readable = false;
        return unreadable;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return parseListFile(bytes.str());
}

std::string listFileText(const std::vector<ItemListRow>& rows) {
    std::string text;
    for (const ItemListRow& row : rows) {
        text += row.name + "||" + row.itemId + "||" + row.price + "||" + row.address + "\r\n";
    }
    return trimSpaces(text);
}

bool writeListFile(const std::string& gbkPath, const std::vector<ItemListRow>& rows) {
    return replaceFileContent(gbkPath, {listFileText(rows)});
}

}  // namespace quill
