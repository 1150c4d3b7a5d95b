#pragma once
// What a collection run tells its front end: one typed event at a time. The front end decides
// what each means on its screen (buttons, captions, a progress line, exit statuses).

#include <string>
#include <variant>

#include "common/problem.h"

namespace quill {

enum class RunState {
    Idle,       // no run, or a stopped one
    Running,    // workers are copying items
    Paused,     // a run whose workers wait for the hold to be released
    Finishing,  // the totals are announced and the CSV file is on its way
};

struct RunStateChanged {
    RunState state;
    // The user's hold: pressing pause turns it on and off. Starting or stopping a run lets
    // it go, so every run starts unheld.
    bool held = false;
    bool operator==(const RunStateChanged&) const = default;
};

// An item has ended, with or without its row.
struct RunProgress {
    int done = 0;
    int total = 0;
};

struct RunCounts {
    int total = 0;
    int success = 0;
    int failure = 0;
};

// Every item has ended: the totals, before the CSV file is written.
struct RunCompleted {
    RunCounts counts;
    // Where the failed items' list rows go, beside the CSV file; empty without failures.
    std::string failedListPath;
};

// The CSV file has been written (or not): the last event of a completed run.
struct CsvOutcome {
    std::string path;
    bool written = false;
    // Not one item was copied: the file was left as it was (or not made), never emptied.
    bool nothingCopied = false;
};

// Something the user must be told about (a CSV file that could not be written).
struct RunProblem {
    Problem problem;
};

using RunEvent = std::variant<RunStateChanged, RunProgress, RunCompleted, CsvOutcome, RunProblem>;

// A run calls it on the workers' threads, under the run's gate, and on the caller's for the
// state a call changes: the session's queue takes the event there and hands it to the front
// ends' listeners later, under the contract of common/activity_log.h.
class RunListener {
  public:
    virtual ~RunListener() = default;
    virtual void runEvent(const RunEvent& event) = 0;
};

}  // namespace quill
