#pragma once
// A collection run: five workers copy every row of ItemList into one CSV file.
//
// The front end calls startRun, pauseOrResume and stopRun on its own thread and hears back
// through RunListener, on the workers' threads. Each startRun makes a fresh run object, so
// workers of a stopped run never touch a later one.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "engine/output_target.h"
#include "gateway/credential_pool.h"
#include "settings/endpoints.h"
#include "settings/options.h"

namespace quill {

struct RunButtons {
    bool startEnabled = true;
    bool pauseEnabled = false;
    bool stopEnabled = false;
    bool operator==(const RunButtons&) const = default;
};

struct RunCounts {
    int total = 0;
    int success = 0;
    int failure = 0;
};

// Called on worker threads (buttonsChanged also on the caller's thread): copy and return.
class RunListener {
  public:
    virtual ~RunListener() = default;
    virtual void buttonsChanged(const RunButtons& buttons) = 0;
    // The pause button's caption: "继续" while held, "暂停" otherwise.
    virtual void pauseCaptionChanged(bool held) = 0;
    // An item has ended (with or without a row).
    virtual void itemDone(int done, int total) = 0;
    // The run has finished: open the completion window.
    virtual void runFinished(const RunCounts& counts) = 0;
    // The CSV file has been written (or not): the last event of a finished run.
    virtual void csvWritten(const std::string& path, bool written) = 0;
    virtual void showMessage(const UserMessage& message) = 0;
};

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
};

class CollectionController {
  public:
    CollectionController(RunEnvironment environment, RunListener& listener);
    ~CollectionController();

    // Starts a run over the rows present now. Nothing happens without rows; without a CSV
    // path the message to show is returned and no run starts.
    std::optional<UserMessage> startRun();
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
    bool held_ = false;  // the pause button shows "继续"
};

}  // namespace quill
