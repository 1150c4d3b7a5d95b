#pragma once
// The terminal side of the command-line program: log lines in UTF-8 on standard output, a
// progress line on standard error when it is a terminal, and Ctrl-C.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "common/activity_log.h"
#include "common/task_runner.h"

namespace quill::cli {

class TerminalLog : public ActivityLogListener {
  public:
    void lineAppended(const std::string& line) override;
    // "done/total" on standard error, rewritten in place; nothing when it is not a terminal.
    void progress(int done, int total);
    void endProgress();

  private:
    std::mutex mutex_;
    bool progressShown_ = false;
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
