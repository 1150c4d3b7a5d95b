#pragma once
// A sync's plan: the CSV file's lock, its header and items, and the settings, fixed at its
// start.

#include <optional>
#include <string>
#include <vector>

#include "common/file_lock.h"
#include "common/problem.h"
#include "engine/sync_csv.h"
#include "settings/options.h"

namespace quill {

struct SyncPlan {
    std::string csvPath;
    SyncCsvHead head;
    std::vector<std::string> itemIds;  // each once, in row order
    OptionsValues options;
    SyncRules rules;
    std::string journalFile;
    std::string reportFile;
    std::string failedListFile;
    bool restart = false;
    FileLock lock;  // until the sync lets go

    int total() const { return static_cast<int>(itemIds.size()); }
};

struct PlannedSync {
    std::optional<SyncPlan> plan;
    std::optional<Problem> problem;  // why it cannot start
};

// Checks the settings, takes the CSV file's lock and reads its items.
PlannedSync planSync(const std::string& csvPath, const OptionsValues& options, bool restart);

}  // namespace quill
