#pragma once
// What a sync tells its front end, one typed event at a time.

#include <string>
#include <variant>

#include "engine/run_events.h"

namespace quill {

// Items, each counted once: 改价 and 改库存 both count an item whose price and stock changed.
struct SyncCounts {
    int total = 0;
    int price = 0;
    int stock = 0;
    int delisted = 0;
    int shapeChanged = 0;
    int failed = 0;
    int unchanged = 0;
};

// The last event of a sync that went to its end.
struct SyncFinished {
    SyncCounts counts;
    std::string csvPath;
    std::string reportPath;      // written beside the CSV file; empty when it could not be
    std::string failedListPath;  // empty without failures
    bool written = false;        // the CSV file got its new rows
};

using SyncEvent = std::variant<RunStateChanged, RunProgress, RunProblem, SyncFinished>;

// Called on the workers' threads, under the sync's gate, and on the caller's for the state a
// call changes: copy the event and return (the session's queue does, and hands it to the front
// ends' listeners later, under the contract of common/activity_log.h).
class SyncListener {
  public:
    virtual ~SyncListener() = default;
    virtual void syncEvent(const SyncEvent& event) = 0;
};

}  // namespace quill
