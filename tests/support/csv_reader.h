#pragma once
// The program's output read back as records of field values, by the CSV reader the program
// itself reads existing files with (engine/csv_reader.h).

#include <string>
#include <string_view>
#include <vector>

#include "settings/output_version.h"

namespace quill::test {

using CsvRecord = std::vector<std::string>;

std::vector<CsvRecord> readCsv(std::string_view text);

// The column a name (UTF-8) heads in that version's header, as the program finds it; the test
// ends at once when the header has no such name.
std::size_t csvColumn(OutputVersion version, std::string_view utf8Name);

}  // namespace quill::test
