#pragma once
// Writing the run's CSV file: the header of the chosen version and every row, as GBK bytes.

#include <string>
#include <string_view>
#include <vector>

namespace quill {

// Writes the whole file under a temporary name in the same folder and renames it into place,
// so that a crash never leaves half a file. False when it could not be written.
bool writeCsvFile(const std::string& gbkPath, int version, const std::vector<std::string>& rows);

}  // namespace quill
