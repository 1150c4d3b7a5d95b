#include "common/activity_log.h"

#include <algorithm>

#include "common/time_text.h"

namespace quill {

void ActivityLog::append(std::string line) {
    std::lock_guard lock(mutex_);
    for (ActivityLogListener* listener : listeners_) {
        listener->lineAppended(line);
    }
}

void ActivityLog::appendTimed(std::string_view message) {
    append(timeText() + std::string(message));
}

void ActivityLog::addListener(ActivityLogListener* listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(listener);
}

void ActivityLog::removeListener(ActivityLogListener* listener) {
    std::lock_guard lock(mutex_);
    std::erase(listeners_, listener);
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
