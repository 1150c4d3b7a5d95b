#pragma once
// The hold and stop of one collection run, as its workers see them.
//
// Workers pass a checkpoint before every request, file write, wait and row; everything a
// worker shows or stores (a log line, a CSV row, a picture file, a count) goes through
// output(), which stop() waits for. So once stop() has returned nothing more of the run is
// stored or logged (a log line placed before it may still be on its way to the listeners,
// ahead of every line placed after). A run that has announced its end is past stopping: stop() then
// leaves it alone, so that what was announced (the totals, the CSV file) is what gets written.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <stop_token>
#include <string>

#include "common/activity_log.h"

namespace quill {

class RunGate {
  public:
    // Waits while the run is held. False once the run is stopped.
    bool checkpoint();
    // What checkpoint would give now, without waiting: false while held or once stopped.
    bool open();

    // Runs f unless the run is stopped; stop() cannot return while f runs. Returns whether
    // f ran.
    template <typename F>
    bool output(F&& f) {
        std::shared_lock lock(outputMutex_);
        if (stopped_.load(std::memory_order_relaxed)) {
            return false;
        }
        f();
        return true;
    }

    // A log line of the run: placed in the log's order under the gate unless the run is
    // stopped, and handed to the log's listeners once the gate is let go. Returns whether it
    // was placed.
    bool outputLine(ActivityLog& log, std::string line) {
        const bool placed = output([&] { log.place(std::move(line)); });
        log.deliver();
        return placed;
    }

    // Runs f as the run's last announcement unless the run is stopped; from then on stop()
    // does nothing. Returns whether f ran.
    template <typename F>
    bool finish(F&& f) {
        std::shared_lock lock(outputMutex_);
        if (stopped_.load(std::memory_order_relaxed)) {
            return false;
        }
        finished_.store(true, std::memory_order_relaxed);
        f();
        return true;
    }

    // Sleeps for the given time, then passes a checkpoint. False once the run is stopped.
    bool sleepFor(std::chrono::milliseconds duration);

    void hold();
    void release();
    // Stops the run; false (and nothing done) when it was stopped already or has finished.
    bool stop();

    bool stopped() const { return stopped_.load(std::memory_order_acquire); }
    // Cancels requests in flight when the run is stopped.
    std::stop_token stopToken() const { return stopSource_.get_token(); }

  private:
    std::shared_mutex outputMutex_;
    std::mutex waitMutex_;
    std::condition_variable waitChanged_;
    bool held_ = false;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> finished_{false};  // set under the shared lock, read under the exclusive one
    std::stop_source stopSource_;
};

}  // namespace quill
