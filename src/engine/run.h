#pragma once
// One collection run: its workers copy the rows of its plan into one CSV file.
//
// A run works from its plan alone (engine/run_plan.h); its workers keep it alive, and a stop
// reaches them through its gate, so a stopped run's workers never touch a later run.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/call_ahead.h"
#include "engine/failing_start.h"
#include "engine/item_context.h"
#include "engine/item_failure.h"
#include "engine/item_record.h"
#include "engine/picture_reference.h"
#include "engine/run_environment.h"
#include "engine/run_events.h"
#include "engine/run_gate.h"
#include "engine/run_journal.h"
#include "engine/run_plan.h"

namespace quill {

class Run {
  public:
    static constexpr int kWorkers = 5;

    Run(const RunEnvironment& environment, RunListener& listener, const std::atomic<bool>& heldFlag,
        RunPlan plan);

    // Opens the journal: continues the plan's or makes a new one. False when it cannot.
    bool openJournal();
    // A worker's loop (worker 1 to kWorkers): items until the plan's end or a stop; the last
    // worker out finishes.
    void work(int worker);

    void hold() { gate_.hold(); }
    void release() { gate_.release(); }
    // Stops the run: once it returns nothing more of it appears, and its CSV lock and rows
    // are let go. False when it was stopped already or has announced its end. `kept` is then
    // the number of items its journal keeps, `done` the items ended, failed ones included.
    bool stop(int& kept, int& done);
    // Stopped, or finished its work.
    bool ended() const { return ended_.load(); }
    // Its work is done and its failed list and CSV file are being written.
    bool writing() const { return writing_.load(); }

    const RunPlan& plan() const { return plan_; }

  private:
    // What one worker works with, its own; the call ahead has its own thread and objects.
    struct WorkerTools {
        WorkerTools(RunGate& gate, ActivityLog& log, bool keepConnections);

        XmlDocument xml;
        RegexMatcher pictureMatcher;
        RegexMatcher characterMatcher;
        // Kept for the worker's items and closed when it leaves: at stop, or when the list ends.
        std::optional<ConnectionCache> connections;
        CallAhead ahead;
    };

    // The next item from 1, or 0 when none is left.
    int takeNextItem();
    std::string position(int item) const;
    void log(std::string line);
    // Counts the item as ended; its list row, when it has one, goes to the failed list.
    void recordFailure(int item, const std::optional<ItemListRow>& row);
    void appendCsvRow(int item, const std::optional<ItemListRow>& listRow, const ItemRecord& record,
                      ItemFailures& failures);
    void processItem(int worker, int item, WorkerTools& tools);
    // The item's gateway answer into the worker's document: the call made ahead for it, or
    // one made now.
    std::optional<ItemFailure> fetchAnswer(const ItemContext& ctx, WorkerTools& tools);
    // Takes the worker's next item and calls the gateway for it while this item's pictures
    // come.
    void callNextAhead(const ItemContext& ctx, WorkerTools& tools);
    void finish(int worker, int item);
    // The day's calls are spent: the run stops as a stop would, its journal kept, and says why.
    void stopForCallLimit();
    // The run's first items all failed for one cause of the connection: the run stops as a
    // stop would, its journal kept, and names the cause.
    void stopForFailingConnection(const ItemFailure& cause);
    // True when the list was written (or none was needed).
    bool writeFailedList(const std::string& failedPath);
    void writeCsv();
    void letGo();

    RunEnvironment env_;
    RunListener& listener_;
    const std::atomic<bool>& held_;  // the controller's, which outlives every worker
    RunPlan plan_;
    // Made from the plan: every item refers alike.
    const PictureReferences references_;

    std::atomic<std::size_t> pendingTaken_{0};
    std::atomic<int> workersFinished_{0};
    std::atomic<int> itemsDone_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> writing_{false};
    RunGate gate_;
    RunNotices notices_;
    FailingStart failingStart_;

    std::mutex letGoMutex_;  // the plan's lock and rows are let go once, by stop or finish
    // The rows live in the journal, not in memory: the CSV file is streamed from it at the
    // end, so a long run's memory never grows with its CSV file.
    JournalWriter journal_;
    std::mutex csvMutex_;  // guards successCount_, failedRows_ and the journal's lines
    int successCount_;
    // The failed items' list rows by item, for the list that retries them.
    std::vector<std::pair<int, ItemListRow>> failedRows_;
};

}  // namespace quill
