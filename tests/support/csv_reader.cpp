/*
 * Splits CSV text with the engine's own reader, and looks a UTF-8 name up, as GBK, in the last
 * line of a version's header.
 */
#include "support/csv_reader.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/gbk_text.h"
#include "engine/csv_reader.h"
#include "engine/csv_row.h"

namespace quill::test {

std::vector<CsvRecord> readCsv(std::string_view text) {
    std::vector<CsvRecord> records;
    const auto add = [&](std::string_view bytes) {
        CsvRecord record;
        for (CsvField& field : csvFields(bytes)) {
            record.push_back(std::move(field.value));
        }
        records.push_back(std::move(record));
    };
    std::istringstream in{std::string(text)};
    const CsvRest rest = readCsvRecords(in, add);
    // Bytes that readCsvRecords leaves over become one last record.
    if (!rest.bytes.empty()) {
        add(rest.bytes);
    }
    return records;
}

std::size_t csvColumn(OutputVersion version, std::string_view utf8Name) {
    const std::string& header = csvHeader(version);
    // Starting at size() - 2 passes over the closing line end: in "a\nb,c\n" the search starts at
    // 4, finds 1 and gives 2, where "b,c" begins. With a single line, npos + 1 wraps to 0.
    const std::size_t lastLine = header.rfind('\n', header.size() - 2) + 1;
    const std::optional<std::size_t> column =
        CsvColumns(std::string_view(header).substr(lastLine)).find(utf8ToGbk(utf8Name));
    if (!column) {
        std::fprintf(stderr, "no column %.*s\n", static_cast<int>(utf8Name.size()),
                     utf8Name.data());
        std::abort();
    }
    return *column;
}

}  // namespace quill::test
