/*
 * Makes workers wait during a hold and turns them away after a stop; stop() takes outputMutex_
 * exclusively, so it waits out the outputs in progress and must not be called from inside one.
 */
#include "engine/run_gate.h"

namespace quill {

bool RunGate::checkpoint() {
    std::unique_lock lock(waitMutex_);
    waitChanged_.wait(lock, [&] { return !held_ || stopped(); });
    return !stopped();
}

bool RunGate::open() {
    std::lock_guard lock(waitMutex_);
    return !held_ && !stopped();
}

bool RunGate::sleepFor(std::chrono::milliseconds duration) {
    {
        std::unique_lock lock(waitMutex_);
        waitChanged_.wait_for(lock, duration, [&] { return stopped(); });
    }
    return checkpoint();
}

void RunGate::hold() {
    std::lock_guard lock(waitMutex_);
    held_ = true;
}

void RunGate::release() {
    {
        std::lock_guard lock(waitMutex_);
        held_ = false;
    }
    waitChanged_.notify_all();
}

bool RunGate::stop() {
    {
        std::unique_lock output(outputMutex_);
        if (stopped_.load(std::memory_order_relaxed) || finished_.load(std::memory_order_relaxed)) {
            return false;
        }
        stopped_.store(true, std::memory_order_release);
    }
    stopSource_.request_stop();
    { std::lock_guard lock(waitMutex_); }
    // stopped_ changes outside waitMutex_; passing through that mutex first means a waiter that
    // just saw the old value is already asleep and hears this call.
    waitChanged_.notify_all();
    return true;
}

}  // namespace quill
