/*
 * Writes the header of the given version and then the source's rows through replaceFileContent,
 * whose result is returned.
 */
#include "engine/csv_file.h"

#include "common/file_replace.h"
#include "engine/csv_row.h"

namespace quill {

bool writeCsvFile(const std::string& gbkPath, OutputVersion version, const CsvRowSource& rows,
                  WriteFailure* failure) {
    return replaceFileContent(
        gbkPath,
        [&](std::ostream& out) {
            const std::string& header = csvHeader(version);
            out.write(header.data(), static_cast<std::streamsize>(header.size()));
            return rows([&](std::string_view row) {
                // Nothing is added between rows, so a row must bring its own line break.
                out.write(row.data(), static_cast<std::streamsize>(row.size()));
            });
        },
        failure);
}

}  // namespace quill
