#pragma once
// Reading a CSV file for a sync: its header lines kept byte for byte, the columns found by
// their names, and its records streamed one at a time.

#include <functional>
#include <string>
#include <string_view>

#include "engine/sync_row.h"

namespace quill {

struct SyncCsvHead {
    std::string header;  // the header lines' bytes, CR LF included
    SyncColumns columns;
};

enum class SyncCsvRead {
    Done,
    Unreadable,  // missing, not a plain file, or a read error
    NotOurs,     // no header with the columns a sync needs
};

// Reads the header (5.X's three lines after "version 1.00", 4.X's one), then calls onRecord
// with each record's bytes whole (a quoted field's line breaks included, its CR LF at the
// end), in file order.
SyncCsvRead readSyncCsv(const std::string& gbkPath, SyncCsvHead& head,
                        const std::function<void(std::string_view record)>& onRecord);

}  // namespace quill
