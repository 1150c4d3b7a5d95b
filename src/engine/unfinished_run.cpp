/*
 * Goes through the folders' journal files and keeps the one written last among those whose summary
 * holds rows. On equal times the one found first stays.
 */
#include "engine/unfinished_run.h"

#include <filesystem>

#include "common/native_path.h"
#include "engine/run_journal.h"

namespace quill {

std::optional<UnfinishedRun> findUnfinishedRun(const std::vector<std::string>& folders,
                                               const std::string& exceptCsvPath) {
    constexpr std::string_view kEnding = ".journal";
    std::optional<UnfinishedRun> newest;
    std::filesystem::file_time_type newestTime{};
    for (const std::string& folder : folders) {
        std::error_code error;
        // Uses the error-code forms, which do not throw: a folder that cannot be opened or read
        // further ends only its own loop.
        for (std::filesystem::directory_iterator it(nativePath(folder), error), end;
             !error && it != end; it.increment(error)) {
            const std::string name = gbkPath(it->path().filename().string());
            std::error_code entryError;
            // A link there is not the program's own journal: it is never offered.
            if (name.size() <= kEnding.size() || !name.ends_with(kEnding) ||
                it->is_symlink(entryError) || !it->is_regular_file(entryError)) {
                continue;
            }
            // "list.csv.journal" belongs to "list.csv"; a file named only ".journal" was passed
            // over above. The exception is compared as text, so it must be spelled like folder +
            // "/" + name.
            const std::string csvPath = folder + "/" + name.substr(0, name.size() - kEnding.size());
            // A CSV path named as a journal is refused: nothing there to continue.
            if (csvPath == exceptCsvPath || isJournalName(csvPath)) {
                continue;
            }
            const std::string journal = folder + "/" + name;
            const std::optional<JournalSummary> summary = summarizeJournal(journal);
            const std::filesystem::file_time_type time = it->last_write_time(entryError);
            if (!summary || summary->rows == 0 || entryError || (newest && time <= newestTime)) {
                continue;
            }
            newest = UnfinishedRun{csvPath, summary->rows, summary->items};
            newestTime = time;
        }
    }
    return newest;
}

}  // namespace quill
