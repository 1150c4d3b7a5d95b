#pragma once
// Events fanned out to any number of listeners from a queue of their own.
//
// A run reports under its gate's lock, so that nothing of a stopped run appears; a front
// end's slow output (a terminal nobody reads, a busy window) must not hold that lock. The
// queue takes each event at once and one delivery task hands it on, in order, to every
// listener, outside every core lock (the contract in common/activity_log.h).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>

#include "common/listener_set.h"

namespace quill {

template <typename Event, typename Listener, void (Listener::*Hand)(const Event&)>
class EventQueue {
  public:
    void addListener(Listener* listener) { listeners_.add(listener); }
    // Once it returns the listener is not called again (also from within a delivery).
    void removeListener(Listener* listener) { listeners_.remove(listener); }

    // Takes the event; returns at once.
    void take(const Event& event) {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        events_.push_back(event);
        ++taken_;
        changed_.notify_all();
    }

    // The delivery task: until stop is requested, hands every event on. Events left when it
    // stops are dropped (the session is closing).
    void deliver(const std::stop_token& stop) {
        for (;;) {
            Event event;
            {
                std::unique_lock lock(mutex_);
                if (!changed_.wait(lock, stop, [&] { return !events_.empty(); })) {
                    stopped_ = true;
                    events_.clear();
                    changed_.notify_all();
                    return;
                }
                event = std::move(events_.front());
                events_.pop_front();
            }
            listeners_.forEach([&](Listener& listener) { (listener.*Hand)(event); });
            std::lock_guard lock(mutex_);
            ++delivered_;
            changed_.notify_all();
        }
    }

    // Waits until every event taken before the call has been handed on (or the delivery has
    // stopped).
    void waitUntilDelivered() {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = taken_;
        changed_.wait(lock, [&] { return stopped_ || delivered_ >= target; });
    }
    // No delivery will run (the program is closing): later events are dropped.
    void abandon() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        events_.clear();
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;  // the queue and the counts
    std::condition_variable_any changed_;
    std::deque<Event> events_;
    std::uint64_t taken_ = 0;
    std::uint64_t delivered_ = 0;
    bool stopped_ = false;
    ListenerSet<Listener> listeners_;
};

}  // namespace quill
