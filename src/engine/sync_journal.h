#pragma once
// A sync's journal beside the CSV file: each item read so far, as the gateway gave it, so that a
// sync stopped, killed or held up by the call limit continues where it was. Text lines, each
// written whole with one write; a torn last line is cut off when the journal is opened again.

#include <cstdint>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/sync_source.h"

namespace quill {

// Beside the CSV file: its whole name and ".sync".
std::string syncJournalPath(const std::string& csvPath);

class SyncJournal {
  public:
    SyncJournal() = default;
    ~SyncJournal();
    SyncJournal(const SyncJournal&) = delete;
    SyncJournal& operator=(const SyncJournal&) = delete;

    // Opens the journal, made anew when restarting or missing; `done` gets the offset of each
    // item's last whole line. False when it cannot be made, or the file there is no journal
    // of a sync (which is left alone).
    bool open(const std::string& gbkPath, bool restart,
              std::unordered_map<std::string, std::int64_t>& done);
    // Writes the item's line whole, or not at all. Thread-safe.
    bool append(const std::string& itemId, const SourceItem& item);
    void close();

  private:
    std::mutex mutex_;
    int fd_ = -1;
    std::int64_t end_ = 0;
};

// The item of the line at offset; none when it no longer reads as one.
std::optional<SourceItem> readSourceAt(std::istream& in, std::int64_t offset, std::string& itemId);

}  // namespace quill
