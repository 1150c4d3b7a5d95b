#pragma once
// Starts, pauses and stops syncs of CSV files, one at a time.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "common/problem.h"
#include "engine/run_environment.h"
#include "engine/sync_events.h"

namespace quill {

class SyncRun;

class SyncController {
  public:
    explicit SyncController(RunEnvironment environment);
    ~SyncController();  // stops the sync and waits for its workers

    // Starts a sync of the CSV file with the settings as they stand; its events go to the
    // listener, which must outlive the workers (waitForWorkers). The journal of an earlier
    // sync of the file is continued unless restarting. Why not, when it cannot start.
    [[nodiscard]] std::optional<Problem> start(const std::string& csvPath, bool restart,
                                               SyncListener& listener);
    void pauseOrResume();
    // Once it returns nothing more of the sync appears; the CSV file stays as it was. False
    // when none goes, or it has announced its end.
    bool stop();
    bool running() const;
    void waitForWorkers();

  private:
    RunEnvironment environment_;
    std::shared_ptr<SyncRun> run_;
    SyncListener* listener_ = nullptr;
    bool held_ = false;
};

}  // namespace quill
