/*
 * Passes run events from the reporting thread to the listeners through a queue, with one lock for
 * the queue and its counts and another for the listeners.
 */
#include "session/run_event_queue.h"

#include <algorithm>

namespace quill {

void RunEventQueue::addListener(RunListener* listener) {
    std::lock_guard lock(listenersMutex_);
    listeners_.push_back(listener);
}

void RunEventQueue::removeListener(RunListener* listener) {
    std::lock_guard lock(listenersMutex_);
    std::erase(listeners_, listener);
}

void RunEventQueue::runEvent(const RunEvent& event) {
    std::lock_guard lock(mutex_);
    if (stopped_) {
        return;
    }
    events_.push_back(event);
    ++taken_;
    changed_.notify_all();
}

void RunEventQueue::deliver(const std::stop_token& stop) {
    for (;;) {
        RunEvent event;
        {
            std::unique_lock lock(mutex_);
            // After a stop request the wait still returns true while events remain, so the loop
            // ends only once the queue is empty.
            if (!changed_.wait(lock, stop, [&] { return !events_.empty(); })) {
                stopped_ = true;
                events_.clear();
                changed_.notify_all();
                return;
            }
            event = std::move(events_.front());
            events_.pop_front();
        }
        {
            std::lock_guard lock(listenersMutex_);
            for (RunListener* listener : listeners_) {
                listener->runEvent(event);
            }
        }
        // Counted after the listeners return, so a waiter is not released while its last event is
        // still being handled.
        std::lock_guard lock(mutex_);
        ++delivered_;
        changed_.notify_all();
    }
}

void RunEventQueue::abandon() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    events_.clear();
    changed_.notify_all();
}

void RunEventQueue::waitUntilDelivered() {
    std::unique_lock lock(mutex_);
    // With 5 taken and 3 delivered, this waits for two more; events taken later do not prolong it.
    const std::uint64_t target = taken_;
    changed_.wait(lock, [&] { return stopped_ || delivered_ >= target; });
}

}  // namespace quill
