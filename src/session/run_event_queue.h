#pragma once
// The session's run events, fanned out to any number of listeners from a queue of its own.
//
// The run reports under its gate's lock, so that nothing of a stopped run appears; a front
// end's slow output (a terminal nobody reads, a busy window) must not hold that lock. The
// queue takes each event at once and one delivery task hands it on, in order, to every
// listener, outside every core lock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <vector>

#include "engine/run_events.h"

namespace quill {

class RunEventQueue : public RunListener {
  public:
    // Not from within a delivery: once removeListener returns the listener is not called.
    void addListener(RunListener* listener);
    void removeListener(RunListener* listener);

    // Takes the event; returns at once.
    void runEvent(const RunEvent& event) override;

    // The delivery task: until stop is requested, hands every event on. Events left when it
    // stops are dropped (the session is closing).
    void deliver(const std::stop_token& stop);

    // Waits until every event taken before the call has been handed on (or the delivery has
    // stopped).
    void waitUntilDelivered();
    // No delivery will run (the program is closing): later events are dropped.
    void abandon();

  private:
    std::mutex mutex_;  // the queue and the counts
    std::condition_variable_any changed_;
    std::deque<RunEvent> events_;
    std::uint64_t taken_ = 0;
    std::uint64_t delivered_ = 0;
    bool stopped_ = false;
    std::mutex listenersMutex_;  // held while an event is handed on
    std::vector<RunListener*> listeners_;
};

}  // namespace quill
