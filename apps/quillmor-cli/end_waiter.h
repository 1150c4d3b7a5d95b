#pragma once
// What a command waits for after it started a run or a sync: its end, a stop the run made
// itself (no end comes then), or Ctrl-C. Told from the session's event thread, waited for on
// the main thread.

#include <condition_variable>
#include <mutex>
#include <optional>

#include "common/problem.h"

namespace quill::cli {

template <typename End>
class EndWaiter {
  public:
    void interrupt() {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }
    void stop(ProblemCode why) {
        std::lock_guard lock(mutex_);
        stoppedBy_ = why;
        changed_.notify_all();
    }
    void end(End end) {
        std::lock_guard lock(mutex_);
        end_ = std::move(end);
        changed_.notify_all();
    }

    // Until the end, a stop or Ctrl-C.
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return end_ || interrupted_ || stoppedBy_; });
    }
    // Why the run stopped itself, if it did.
    std::optional<ProblemCode> stoppedBy() {
        std::lock_guard lock(mutex_);
        return stoppedBy_;
    }
    // Once the end has been announced, it comes whatever Ctrl-C does.
    End waitForEnd() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return end_.has_value(); });
        return *end_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<End> end_;
    bool interrupted_ = false;
    std::optional<ProblemCode> stoppedBy_;
};

}  // namespace quill::cli
