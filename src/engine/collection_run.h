#pragma once
// The collection controller: starts, pauses and stops runs, one at a time.
//
// The front end calls startPlanned, pauseOrResume and stopRun on its own thread and hears back
// through RunListener (engine/run_events.h), on the workers' threads. Each start makes a fresh
// run (engine/run.h) from a plan fixed at its start (engine/run_plan.h), so workers of a
// stopped run never touch a later one, and nothing changed meanwhile reaches a running one.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "common/problem.h"
#include "engine/journal_expectation.h"
#include "engine/run_environment.h"
#include "engine/run_events.h"
#include "engine/run_plan.h"

namespace quill {

class Run;

// Beside the CSV file: its name without ".csv" (any letter case) and ".failed.txt".
std::string failedListPath(const std::string& csvPath);

class CollectionController {
  public:
    CollectionController(RunEnvironment environment, RunListener& listener);
    ~CollectionController();

    // The plan of a run over the rows present now, into the output target shown: its journal
    // found, for the front end to ask how to go on. Nothing starts.
    [[nodiscard]] PlannedRun planRun() const;
    // Starts the run of that plan, going on from its journal as `how` says (decideJournal) and
    // writing its CSV file as `plan.write` says (checkCsvWrite): why not, when it cannot.
    // Front ends and tests reach it through a RunStarter (session/run_starter.h), which asks.
    [[nodiscard]] std::optional<Problem> startPlanned(RunPlan plan, RunStart how);
    void pauseOrResume();
    // Stops the run: once it returns nothing more of the run appears. False, and nothing
    // done, when no run is going or the run has already announced its end (its CSV file is
    // then on its way).
    bool stopRun();

    bool running() const;
    // The last run has announced its end and is writing its failed list and CSV file.
    bool writingCsv() const;
    // Waits until every worker of every run so far has ended.
    void waitForWorkers();

  private:
    RunEnvironment environment_;
    RunListener& listener_;
    std::shared_ptr<Run> run_;
    // The user's hold, see RunStateChanged; runs read it for their last state.
    std::atomic<bool> held_{false};
};

}  // namespace quill
