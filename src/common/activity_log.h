#pragma once
// ActivityLog: the lines that tell the user what the program does. Any thread may append; each
// line reaches the listeners whole, lines of one thread in the order appended, and lines of
// different threads interleave line by line.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/listener_set.h"

namespace quill {

// The contract of every listener of the core (log lines here, run and sync events through the
// session's queues): it is called outside every core lock, by one thread at a time, with one
// line or event at a time, in order. It may take its own locks, append to the log, call into
// the session, or remove itself. It should still only copy what it gets and return: the
// thread that calls it is a worker or the session's delivery task.
class ActivityLogListener {
  public:
    virtual ~ActivityLogListener() = default;
    // One line (GBK, ending in "\r\n"), on the thread that delivers the log's lines: the
    // appending thread when nobody else is delivering, else the one that is.
    virtual void lineAppended(const std::string& line) = 0;
};

class ActivityLog {
  public:
    // Places one line as it stands, then delivers it: callers build it from timeText() and the
    // message. Returns once the line is delivered, or, when another thread is delivering,
    // at once (that thread delivers it too before it stops).
    void append(std::string line);
    // timeText() followed by the message.
    void appendTimed(std::string_view message);

    // Places the line in the log's order without delivering it: for a caller under a lock
    // (a run's gate), which calls deliver() once it has let go.
    void place(std::string line);
    // Delivers every line placed so far, unless another thread is delivering them.
    void deliver();
    // Waits until every line placed before the call has reached the listeners. From within a
    // listener it returns at once: the lines follow once the listener has returned.
    void waitUntilDelivered();

    void addListener(ActivityLogListener* listener);
    // Delivers the lines placed before the call (waitUntilDelivered), then detaches the
    // listener: once this returns it is not called again.
    void removeListener(ActivityLogListener* listener);

  private:
    std::mutex mutex_;  // the lines not delivered yet, the counts and the deliverer
    std::condition_variable changed_;
    std::deque<std::string> lines_;
    std::uint64_t placed_ = 0;
    std::uint64_t delivered_ = 0;
    std::thread::id deliverer_;  // the thread delivering, if any
    ListenerSet<ActivityLogListener> listeners_;
};

// Keeps every line; for tests and for front ends that want the whole text.
class ActivityLogRecorder : public ActivityLogListener {
  public:
    void lineAppended(const std::string& line) override;
    std::vector<std::string> lines() const;
    std::string text() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace quill
