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
#include "engine/run_events.h"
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
};

// Beside the CSV file: its name without ".csv" (any letter case) and ".failed.txt".
std::string failedListPath(const std::string& csvPath);

class CollectionController {
  public:
    CollectionController(RunEnvironment environment, RunListener& listener);
    ~CollectionController();

    // Starts a run over the rows present now. Nothing happens without rows; without a CSV
    // path, or when its picture folder cannot be made, the problem is returned and no run
    // starts.
    [[nodiscard]] std::optional<Problem> startRun();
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
