#pragma once
// The terminal side of the command-line program: log lines in UTF-8 on standard output, a
// progress line on standard error when it is a terminal, and Ctrl-C.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "common/activity_log.h"
#include "common/task_runner.h"

namespace quill::cli {

// Log lines and the progress line go through a queue to a writer thread of their own, so
// that a reader who stops reading (a pager, a full pipe) holds up no worker and no stop.
class TerminalLog : public ActivityLogListener {
  public:
    TerminalLog();
    ~TerminalLog() override;  // drain()
    TerminalLog(const TerminalLog&) = delete;
    TerminalLog& operator=(const TerminalLog&) = delete;

    void lineAppended(const std::string& line) override;
    // "done/total" on standard error, rewritten in place; nothing when it is not a terminal.
    void progress(int done, int total);
    void endProgress();
    // Waits until everything given so far is written (or the output is gone).
    void drain();
    // The same for at most that long; false when something is still unwritten.
    bool drainFor(std::chrono::milliseconds limit);
    // Drops what is not written yet and writes nothing more: an interrupted run ends even
    // when nobody reads its output.
    void abandon();

  private:
    void writeLoop(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::string> lines_;  // UTF-8, each with its LF
    std::optional<std::pair<int, int>> progress_;
    bool endProgress_ = false;
    bool writing_ = false;  // the writer holds lines taken from the queue
    bool abandoned_ = false;
    bool progressShown_ = false;  // the writer's own
    std::jthread writer_;         // last: it starts once the rest is there
};

// Prints a GBK text to standard error as UTF-8, with a line break.
void printError(std::string_view gbkText);

// Blocks SIGINT and SIGTERM in every thread started after this call and starts one task
// that waits for them until its stop request; interrupted() turns true when one arrives and
// onInterrupt runs on that task.
void watchInterrupts(TaskRunner& tasks, std::function<void()> onInterrupt);
// Keeps Ctrl-C and SIGTERM pending instead of ending the process; call before any thread
// starts, so that every thread inherits it and one that comes early waits for the watch.
void holdInterrupts();
bool interrupted();

}  // namespace quill::cli
