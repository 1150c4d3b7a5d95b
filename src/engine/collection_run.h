#pragma once
// A collection run: five workers copy every row of ItemList into one CSV file.
//
// The front end calls startRun, pauseOrResume and stopRun on its own thread and hears back
// through RunListener (engine/run_events.h), on the workers' threads. Each startRun makes a fresh
// run object, so workers of a stopped run never touch a later one.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "engine/output_target.h"
#include "engine/picture_downloads.h"
#include "engine/run_events.h"
#include "engine/run_journal.h"
#include "engine/transfer_retry.h"
#include "gateway/credential_pool.h"
#include "settings/endpoints.h"
#include "settings/options.h"

namespace quill {

// What a run works with; owned by the program, alive longer than any run.
struct RunEnvironment {
    ItemList& itemList;
    ActivityLog& log;
    Options& options;
    CredentialPool& credentials;
    TaskRunner& tasks;  // runs the workers
    Endpoints endpoints;
    // The output target in force, read when a run needs it (the session's, which the front
    // end sets).
    std::function<OutputTarget()> outputTarget;
    std::chrono::milliseconds busyWait{5000};
    RetryWaits retryWaits = defaultRetryWaits();
    NetworkUse network{};
};

// Beside the CSV file: its name without ".csv" (any letter case) and ".failed.txt".
std::string failedListPath(const std::string& csvPath);

// What a run over these rows, with these settings, into this target needs of a journal to
// continue it.
JournalExpectation journalExpectationOf(const std::vector<ItemListRow>& rows,
                                        const Options& options, const OutputTarget& target);
// The same of the list as it stands, read in steps so that the window can paint the list
// meanwhile; its item ids give the number of rows it was taken of.
JournalExpectation journalExpectationOf(const ItemList& list, const Options& options,
                                        const OutputTarget& target);

// How a run starts when an earlier one left its journal at the output path.
enum class RunStart {
    Continue,  // a journal of this list and version is continued; another one is refused
    Restart,   // any journal is discarded
};

// The journal at the output path, as a start would find it.
struct JournalState {
    enum class Kind {
        None,      // none, or none with a row worth keeping
        Matching,  // this list's and version's: a start continues it
        OtherRun,  // another list's or version's: only a restart discards it
    };
    Kind kind = Kind::None;
    int done = 0;   // the items it holds (Matching: of this list)
    int total = 0;  // the list's items
    std::string path;
};

class CollectionController {
  public:
    CollectionController(RunEnvironment environment, RunListener& listener);
    ~CollectionController();

    // Starts a run over the rows present now. Nothing happens without rows; without a CSV
    // path, or when its picture folder cannot be made, the problem is returned and no run
    // starts.
    // A journal of this list and version is continued (its items are not fetched again),
    // unless `how` says to restart; a journal of another run is refused (JournalOfOtherRun)
    // unless restarting.
    [[nodiscard]] std::optional<Problem> startRun(RunStart how = RunStart::Continue);
    // What a start would find at the output path, for the front end to ask the user.
    JournalState inspectJournal() const;
    void pauseOrResume();
    // Stops the run: once it returns nothing more of the run appears. False, and nothing
    // done, when no run is going or the run has already announced its end (its CSV file is
    // then on its way).
    bool stopRun();

    bool running() const;
    // Waits until every worker of every run so far has ended.
    void waitForWorkers();

    struct Run;  // one run's shared state

  private:
    RunEnvironment environment_;
    RunListener& listener_;
    std::shared_ptr<Run> run_;
    // The user's hold, see RunStateChanged; runs read it for their last state.
    std::atomic<bool> held_{false};
};

}  // namespace quill
