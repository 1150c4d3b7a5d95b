#pragma once
// One sync of a CSV file: five workers read each item from the gateway into the sync's
// journal, and the last one out rewrites the file from it.
//
// Like a collection run, a sync works from its plan alone, its workers keep it alive and a
// stop reaches them through its gate: once stopped, nothing of it appears and the CSV file
// stays as it was.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/file_replace.h"
#include "common/item_list.h"
#include "engine/item_context.h"
#include "engine/run_environment.h"
#include "engine/run_gate.h"
#include "engine/sync_events.h"
#include "engine/sync_journal.h"
#include "engine/sync_plan.h"

namespace quill {

class SyncRun {
  public:
    static constexpr int kWorkers = 5;

    SyncRun(const RunEnvironment& environment, SyncListener& listener, SyncPlan plan);

    // Opens the journal (continued unless the plan restarts): why not, when it cannot be.
    std::optional<Problem> openJournal();
    void work(int n);
    void hold() { gate_.hold(); }
    void release() { gate_.release(); }
    // False when it was stopped already or has announced its end.
    bool stop();
    bool ended() const { return ended_.load(); }
    const SyncPlan& plan() const { return plan_; }

  private:
    void processItem(int n, std::size_t index, XmlDocument& xml, RegexMatcher& pictures,
                     RegexMatcher& characters, ConnectionCache* connections);
    std::string position(std::size_t index) const;
    void stopForCallLimit();
    void letGo();
    void finish();
    // What the end wrote: the CSV file (or why not, for the user's words), then the report.
    struct Written {
        bool csv = false;
        WriteFailure csvFailure = WriteFailure::None;
        bool report = false;
        WriteFailure reportFailure = WriteFailure::None;
    };
    // The CSV file rewritten and the report; counts what was found.
    Written writeOutput(SyncCounts& counts, std::vector<ItemListRow>& failedRows);

    RunEnvironment env_;
    SyncListener& listener_;
    SyncPlan plan_;
    RunGate gate_;
    RunNotices notices_;
    SyncJournal journal_;
    std::vector<std::size_t> pending_;  // indexes into plan_.itemIds
    std::atomic<std::size_t> taken_{0};
    std::atomic<int> itemsDone_{0};
    std::atomic<int> workersFinished_{0};
    std::atomic<bool> ended_{false};
    std::mutex letGoMutex_;
    std::mutex failuresMutex_;
    std::map<std::string, std::string> failures_;  // item id -> why it could not be read
};

}  // namespace quill
