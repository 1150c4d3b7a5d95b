#pragma once
// ActivityLog: the lines that tell the user what the program does. Any thread may append; each
// line reaches the listeners whole, and lines of different threads interleave line by line.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

class ActivityLogListener {
  public:
    virtual ~ActivityLogListener() = default;
    // Called on the appending thread, one line at a time (GBK, ending in "\r\n").
    virtual void lineAppended(const std::string& line) = 0;
};

class ActivityLog {
  public:
    // Appends one line as it stands; callers build it from timeText() and the message.
    void append(std::string line);
    // timeText() followed by the message.
    void appendTimed(std::string_view message);

    void addListener(ActivityLogListener* listener);
    void removeListener(ActivityLogListener* listener);

  private:
    std::mutex mutex_;
    std::vector<ActivityLogListener*> listeners_;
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
