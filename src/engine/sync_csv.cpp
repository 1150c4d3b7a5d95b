/*
 * Streams a CSV file to a callback, so that the whole file never sits in memory. The header is
 * read line by line and kept as bytes, the columns are looked up in its last line, and the rest
 * goes to readCsvRecords.
 */
#include "engine/sync_csv.h"

#include <filesystem>
#include <fstream>

#include "common/native_path.h"

namespace quill {

SyncCsvRead readSyncCsv(const std::string& gbkPath, SyncCsvHead& head,
                        const std::function<void(std::string_view record)>& onRecord) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(nativePath(gbkPath), error)) {
        return SyncCsvRead::Unreadable;
    }
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    if (!in) {
        return SyncCsvRead::Unreadable;
    }
    head.header.clear();
    std::string line;
    const auto headerLine = [&] {
        if (!std::getline(in, line)) {
            return false;
        }
        // Reaching the end of the file means the line had no LF, so none is added and the header
        // stays byte for byte.
        if (!in.eof()) {
            line += '\n';
        }
        head.header += line;
        return true;
    };
    if (!headerLine()) {
        return in.bad() ? SyncCsvRead::Unreadable : SyncCsvRead::NotOurs;
    }
    if (line.starts_with("version ")) {
        // 5.X: the field names, then their Chinese names.
        if (!headerLine() || !headerLine()) {
            return SyncCsvRead::NotOurs;
        }
    }
    const std::optional<SyncColumns> columns = syncColumnsOf(line);
    if (!columns) {
        return SyncCsvRead::NotOurs;
    }
    // Set before the first record is handed on, because the callbacks look up their fields through
    // head.columns.
    head.columns = *columns;
    const CsvRest rest = readCsvRecords(in, onRecord);
    if (!rest.bytes.empty()) {
        onRecord(rest.bytes);  // a last row without its line end
    }
    return in.bad() ? SyncCsvRead::Unreadable : SyncCsvRead::Done;
}

}  // namespace quill
