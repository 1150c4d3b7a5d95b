#include "engine/failing_start.h"

namespace quill {

std::optional<ItemFailure> FailingStart::itemEnded(const ItemFailures& failures) {
    std::lock_guard lock(mutex_);
    if (!watching_) {
        return std::nullopt;
    }
    // The gateway's call comes first: an item it failed has no other failure.
    if (failures.empty() || !failures.front().shared) {
        watching_ = false;
        return std::nullopt;
    }
    const ItemFailure& failure = failures.front();
    // Another cause of the connection (the proxy refusing, then silent) starts the count anew.
    if (!cause_ || cause_->cause != failure.cause) {
        cause_ = failure;
        inARow_ = 0;
    }
    if (++inARow_ < limit_) {
        return std::nullopt;
    }
    watching_ = false;
    return cause_;
}

}  // namespace quill
