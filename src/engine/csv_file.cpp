#include "engine/csv_file.h"

#include "common/file_replace.h"
#include "engine/csv_row.h"

namespace quill {

bool writeCsvFile(const std::string& gbkPath, int version, const std::vector<std::string>& rows) {
    std::vector<std::string_view> pieces{csvHeader(version)};
    pieces.insert(pieces.end(), rows.begin(), rows.end());
    return replaceFileContent(gbkPath, pieces);
}

}  // namespace quill
