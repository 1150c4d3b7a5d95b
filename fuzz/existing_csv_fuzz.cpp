// An existing CSV file read back row by row before a run adds its own: whatever the bytes
// after the header (quotes left open, bare CR, NUL runs, GBK halves), the rows handed over
// are the file's bytes after the header, whole and in order, nothing lost, only the last
// row's missing line end added; a file ending inside quotes is refused.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/csv_row.h"
#include "engine/existing_csv.h"
#include "fuzz_check.h"

namespace {

using fuzz::check;

const std::string& scratchPath() {
    static const std::string path = fuzz::scratchPath("existing_csv_fuzz", ".csv");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the version, the rest follows its header.
    const auto version =
        (data[0] & 1) != 0 ? quill::OutputVersion::Assistant4 : quill::OutputVersion::Assistant5;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = scratchPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << quill::csvHeader(version) << body;
    }
    const quill::ExistingCsv existing = quill::inspectExistingCsv(path);
    check(existing.version == version);
    check(existing.hasRows == !body.empty());

    // A body ending inside quotes cannot be added to: refused, by its last row's number.
    const bool open = std::count(body.begin(), body.end(), '"') % 2 == 1;
    check(quill::unfinishedLastRow(path, version).has_value() == open);
    std::string joined;
    const bool read =
        quill::forEachExistingRow(path, version, [&](std::string_view row, std::string_view) {
            check(!row.empty());
            // Every row ends its line, the last one too: a row added after it starts its own.
            check(row.back() == '\n');
            joined += row;
        });
    check(read == !open);
    if (!open) {
        std::string expected(body);
        if (!expected.empty() && expected.back() != '\n') {
            expected += expected.back() == '\r' ? "\n" : "\r\n";
        }
        check(joined == expected);
    }
    std::remove(path.c_str());
    return 0;
}
