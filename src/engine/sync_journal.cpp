/*
 * Keeps the items read so far in an append-only text file, so that a later sync can pick them up.
 * Opening scans the file into a map from item id to line offset, cuts off whatever follows the
 * last whole line and leaves the descriptor at the end for append. readSourceAt then fetches
 * single items by those offsets through a separate stream.
 */
#include "engine/sync_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "common/fd_write.h"
#include "common/native_path.h"

namespace quill {
namespace {

constexpr std::string_view kHeader = "quillmor-sync 1\n";

}  // namespace

std::string syncJournalPath(const std::string& csvPath) {
    return csvPath + ".sync";
}

SyncJournal::~SyncJournal() {
    close();
}

bool SyncJournal::open(const std::string& gbkPath, bool restart,
                       std::unordered_map<std::string, std::int64_t>& done) {
    close();
    done.clear();
    const std::string path = nativePath(gbkPath);
    std::int64_t whole = 0;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::string start(kHeader.size(), '\0');
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        start.resize(static_cast<std::size_t>(in.gcount()));
        // Only the bytes actually read are compared, so an empty file or one with a torn header
        // still counts as a journal, while any other beginning is refused even when restarting.
        if (!kHeader.starts_with(start)) {
            return false;  // someone else's file
        }
        in.clear();
        in.seekg(0);
    }
    std::string line;
    std::int64_t offset = 0;
    while (in && !restart && std::getline(in, line) && !in.eof()) {
        // A line without its LF is torn, and left out.
        if (offset > 0) {
            if (std::string id; sourceFromLine(line, id)) {
                // A later line for the same item overwrites the earlier offset, so the newest
                // reading wins.
                done[id] = offset;
            }
        }
        // The added 1 is the LF that getline drops: after the 16-byte header the first item's
        // offset is 16.
        offset += static_cast<std::int64_t>(line.size()) + 1;
        whole = offset;
    }
    // O_NOFOLLOW: a link there is not the sync's own journal.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        return false;
    }
    // Zero means restarting, a new or empty file, or a torn header; each begins again with a fresh
    // header.
    if (whole == 0) {
        done.clear();
        if (::ftruncate(fd_, 0) != 0 || !writeAll(fd_, kHeader)) {
            close();
            return false;
        }
        whole = static_cast<std::int64_t>(kHeader.size());
    } else if (::ftruncate(fd_, whole) != 0) {
        close();
        return false;
    }
    end_ = whole;
    ::lseek(fd_, whole, SEEK_SET);
    return true;
}

bool SyncJournal::append(const std::string& itemId, const SourceItem& item) {
    const std::string line = sourceLine(itemId, item) + "\n";
    std::lock_guard lock(mutex_);
    if (fd_ < 0) {
        return false;
    }
    if (!writeAll(fd_, line)) {
        // A short write is cut back off, so that the next line starts on its own.
        (void)::ftruncate(fd_, end_);
        ::lseek(fd_, end_, SEEK_SET);
        return false;
    }
    // Moves only after a whole write, so end_ marks where a failed one is cut back to.
    end_ += static_cast<std::int64_t>(line.size());
    return true;
}

void SyncJournal::close() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::optional<SourceItem> readSourceAt(std::istream& in, std::int64_t offset, std::string& itemId) {
    // An earlier read that failed leaves the stream in a state in which seekg does nothing.
    in.clear();
    in.seekg(offset);
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    return sourceFromLine(line, itemId);
}

}  // namespace quill
