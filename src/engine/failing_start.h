#pragma once
// Whether a run can still succeed: when its first items all fail for one cause of the
// connection (the proxy, the gateway's host, its secure connection), every later item would
// fail the same way, each after its own retries. A success, or a failure of the item's own,
// ends the watch for the rest of the run.

#include <mutex>
#include <optional>

#include "engine/item_failure.h"

namespace quill {

class FailingStart {
  public:
    static constexpr int kItemsInARow = 10;

    explicit FailingStart(int itemsInARow = kItemsInARow) : limit_(itemsInARow) {}

    // One item's end, with its failures (none: copied). The shared cause, once, when it has
    // failed the run's first items in a row.
    std::optional<ItemFailure> itemEnded(const ItemFailures& failures);

  private:
    std::mutex mutex_;
    const int limit_;
    int inARow_ = 0;
    bool watching_ = true;
    std::optional<ItemFailure> cause_;
};

}  // namespace quill
