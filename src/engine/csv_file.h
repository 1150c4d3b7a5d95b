#pragma once
// Writing the run's CSV file: the header of the chosen version and every row, as GBK bytes.

#include <functional>
#include <string>
#include <string_view>

#include "common/file_replace.h"
#include "settings/output_version.h"

namespace quill {

// Hands each row's bytes, in order, to the file being written; false when the rows could not
// all be read.
using CsvRowSource = std::function<bool(const std::function<void(std::string_view)>& put)>;

// Writes the whole file under a temporary name in the same folder and renames it into place,
// so that a crash never leaves half a file; the rows are streamed, never held at once. False
// when it could not be written (the old file then stays as it was); `failure` says why.
bool writeCsvFile(const std::string& gbkPath, OutputVersion version, const CsvRowSource& rows,
                  WriteFailure* failure = nullptr);

}  // namespace quill
