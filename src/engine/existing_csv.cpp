#include "engine/existing_csv.h"

#include <fstream>
#include <vector>

#include "common/native_path.h"
#include "engine/csv_row.h"
#include "engine/picture_reference.h"

namespace quill {
namespace {

// The column of the item id ("数字ID" in 4.X, "num_id" in 5.X).
std::size_t idColumn(OutputVersion version) {
    return version == OutputVersion::Assistant4 ? 44 : 36;
}

// Splits one record into its fields, quotes undone; enough to read a column.
std::vector<std::string> fieldsOf(std::string_view record) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (quoted) {
            if (c == '"' && i + 1 < record.size() && record[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r' && c != '\n') {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

ExistingCsv inspectExistingCsv(const std::string& gbkPath) {
    ExistingCsv existing;
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    if (!in) {
        return existing;
    }
    std::string start(csvHeader(OutputVersion::Assistant5).size() + 1, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    for (OutputVersion version : {OutputVersion::Assistant4, OutputVersion::Assistant5}) {
        const std::string& header = csvHeader(version);
        if (start.starts_with(header)) {
            existing.version = version;
            // Rows follow the header: anything after it.
            in.clear();
            in.seekg(0, std::ios::end);
            existing.hasRows = static_cast<std::size_t>(in.tellg()) > header.size();
            return existing;
        }
    }
    existing.hasRows = !start.empty();
    return existing;
}

bool forEachExistingRow(
    const std::string& gbkPath, OutputVersion version,
    const std::function<void(std::string_view row, std::string_view itemId)>& onRow) {
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string& header = csvHeader(version);
    std::string start(header.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (static_cast<std::size_t>(in.gcount()) != header.size() || start != header) {
        return false;
    }
    // A record ends at a line break outside quotes; GBK's second bytes are never a quote.
    std::string record;
    bool quoted = false;
    char c = 0;
    const auto flush = [&] {
        if (!record.empty()) {
            const std::vector<std::string> fields = fieldsOf(record);
            const std::size_t column = idColumn(version);
            onRow(record, column < fields.size() ? std::string_view(fields[column]) : "");
            record.clear();
        }
    };
    while (in.get(c)) {
        record += c;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\n' && !quoted) {
            flush();
        }
    }
    if (in.bad() || quoted) {
        return false;
    }
    if (!record.empty()) {
        record += record.back() == '\r' ? "\n" : "\r\n";
    }
    flush();
    return true;
}

std::optional<int> unfinishedLastRow(const std::string& gbkPath, OutputVersion version) {
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    const std::string& header = csvHeader(version);
    std::string buffer(header.size(), '\0');
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (!in || buffer != header) {
        return std::nullopt;
    }
    // Rows end at line breaks outside quotes, as above.
    int wholeRows = 0;
    bool quoted = false;
    buffer.resize(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == '"') {
                quoted = !quoted;
            } else if (buffer[i] == '\n' && !quoted) {
                ++wholeRows;
            }
        }
    }
    if (!quoted) {
        return std::nullopt;
    }
    return wholeRows + 1;
}

std::string existingPicturePlace(const std::string& gbkPath) {
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    std::string line;
    std::getline(in, line);  // the header
    // A reference never spans lines: each is an attribute's value, ended by its own quote
    // (a "'" in a folder's name is no end in a value quoted with '"').
    while (std::getline(in, line)) {
        const std::size_t start = line.find("file://");
        if (start != std::string::npos) {
            const char quote = start > 0 ? line[start - 1] : ' ';
            const char* ends = quote == '\'' ? "'<>\r" : quote == '"' ? "\"<>\r" : " \"'<>\r";
            const std::size_t end = line.find_first_of(ends, start);
            return writtenPlaceOf(std::string_view(line).substr(start, end - start));
        }
    }
    return {};
}

}  // namespace quill
