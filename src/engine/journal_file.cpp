/*
 * Tells what stands at a journal's path by its file type and first bytes; removeJournal deletes
 * only what that check calls a journal.
 */
#include "engine/journal_file.h"

#include <filesystem>
#include <fstream>

#include "common/native_path.h"

namespace quill {

bool isJournalName(std::string_view gbkPath) {
    return gbkPath.ends_with(".journal");
}

JournalFileKind journalFileKind(const std::string& gbkPath) {
    std::error_code error;
    // Links are not followed here, so a link comes out Foreign even when it points to a real
    // journal.
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(nativePath(gbkPath), error);
    if (!std::filesystem::exists(status)) {
        return JournalFileKind::None;
    }
    if (!std::filesystem::is_regular_file(status)) {
        return JournalFileKind::Foreign;
    }
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    std::string start(kJournalStart.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file that cannot be opened or is shorter than the mark fails the read and counts as
    // Foreign.
    return in && start == kJournalStart ? JournalFileKind::Journal : JournalFileKind::Foreign;
}

void removeJournal(const std::string& gbkPath) {
    if (journalFileKind(gbkPath) == JournalFileKind::Journal) {
        std::error_code error;
        std::filesystem::remove(nativePath(gbkPath), error);
    }
}

}  // namespace quill
