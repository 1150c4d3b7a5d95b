#pragma once
// An ordinary CSV reader (fields between double quotes, a doubled quote standing for one,
// CR LF or LF between records), to read the program's output as an importer would.

#include <string>
#include <string_view>
#include <vector>

namespace quill::test {

using CsvRecord = std::vector<std::string>;

std::vector<CsvRecord> readCsv(std::string_view text);

}  // namespace quill::test
