/*
 * Reads a CSV file already on disk so that a run can add to it. The file is recognised by
 * comparing its first bytes with csvHeader's exact text. forEachExistingRow and unfinishedLastRow
 * insist on that header and follow the quotes to find where rows end, while existingPicturePlace
 * simply goes line by line. Each function opens the file anew and shares no state with the others.
 */
#include "engine/existing_csv.h"

#include <fstream>

#include "common/gbk_literal.h"
#include "common/native_path.h"
#include "engine/csv_reader.h"
#include "engine/csv_row.h"
#include "engine/picture_reference.h"

namespace quill {
namespace {

// The column of the item id, named "数字ID" in the header's last line (4.X's only one).
std::size_t idColumn(const std::string& header) {
    // Starting at size - 2 passes over the header's own final line feed. For 5.X this finds the
    // start of the third line; for 4.X npos + 1 wraps to 0, the whole header. The id then lies at
    // index 44 in 4.X and 36 in 5.X.
    const std::size_t lastLine = header.rfind('\n', header.size() - 2) + 1;  // 0 for none
    return CsvColumns(std::string_view(header).substr(lastLine)).find("数字ID"_gbk).value_or(0);
}

}  // namespace

ExistingCsv inspectExistingCsv(const std::string& gbkPath) {
    ExistingCsv existing;
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    if (!in) {
        return existing;
    }
    // The 5.X header is the longer one, so this buffer covers either comparison.
    std::string start(csvHeader(OutputVersion::Assistant5).size() + 1, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    for (OutputVersion version : {OutputVersion::Assistant4, OutputVersion::Assistant5}) {
        const std::string& header = csvHeader(version);
        if (start.starts_with(header)) {
            existing.version = version;
            // Rows follow the header: anything after it.
            in.clear();
            // A file shorter than the buffer leaves the fail bit set, and seekg would not move
            // while it is on; hence the clear first.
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
    const std::size_t column = idColumn(header);
    const auto report = [&](std::string_view record) {
        // Both views hold only during the call: the id is a temporary string, and the record's
        // buffer is emptied afterwards.
        onRow(record, csvFieldValue(record, column));
    };
    CsvRest rest = readCsvRecords(in, report);
    // Whole rows have already gone to onRow by now, so false does not mean that nothing was
    // delivered.
    if (in.bad() || rest.inQuotes) {
        return false;
    }
    if (!rest.bytes.empty()) {
        // A last row ending in a bare CR gets just the LF, so that its line end is not doubled.
        rest.bytes += rest.bytes.back() == '\r' ? "\n" : "\r\n";
        report(rest.bytes);
    }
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
    // The quote state carries over from block to block. The final short read ends the loop, but
    // its bytes are still examined first.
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
    // Two whole rows followed by an open quote give 3.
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
