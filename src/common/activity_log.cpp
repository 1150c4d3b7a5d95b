/*
 * Queues lines under one mutex and hands them to the listeners with that mutex released, one
 * delivering thread at a time. Appending places a line and then tries to deliver; deliverer_ marks
 * the thread that has taken the job, which goes on until the queue is empty, lines placed
 * meanwhile included. The placed_ and delivered_ counts tell a waiter when its lines are through.
 */
#include "common/activity_log.h"

#include "common/time_text.h"

namespace quill {

void ActivityLog::append(std::string line) {
    place(std::move(line));
    deliver();
}

void ActivityLog::appendTimed(std::string_view message) {
    append(timeText() + std::string(message));
}

void ActivityLog::place(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    ++placed_;
}

void ActivityLog::deliver() {
    std::unique_lock lock(mutex_);
    if (deliverer_ != std::thread::id()) {
        return;  // it looks for more lines before it stops
    }
    deliverer_ = std::this_thread::get_id();
    while (!lines_.empty()) {
        const std::string line = std::move(lines_.front());
        lines_.pop_front();
        // Released so that a listener may append: its own deliver() call finds deliverer_ set and
        // returns, and this loop picks the line up afterwards.
        lock.unlock();
        listeners_.forEach([&](ActivityLogListener& listener) { listener.lineAppended(line); });
        lock.lock();
        ++delivered_;
        changed_.notify_all();
    }
    deliverer_ = std::thread::id();
    changed_.notify_all();
}

void ActivityLog::waitUntilDelivered() {
    std::uint64_t target = 0;
    {
        std::lock_guard lock(mutex_);
        if (deliverer_ == std::this_thread::get_id()) {
            return;
        }
        // With 5 lines placed and 3 delivered, the wait ends at 5, even if later lines are still
        // queued.
        target = placed_;
    }
    // Lines placed by a thread that has not delivered them yet need no wait for it.
    deliver();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return delivered_ >= target; });
}

void ActivityLog::addListener(ActivityLogListener* listener) {
    listeners_.add(listener);
}

void ActivityLog::removeListener(ActivityLogListener* listener) {
    waitUntilDelivered();
    listeners_.remove(listener);
}

void ActivityLogRecorder::lineAppended(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::string> ActivityLogRecorder::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void ActivityLogRecorder::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::string ActivityLogRecorder::text() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const std::string& line : lines_) {
        all += line;
    }
    return all;
}

}  // namespace quill
