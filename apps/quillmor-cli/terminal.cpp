#include "terminal.h"

#include <csignal>
#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "common/gbk_text.h"

namespace quill::cli {
namespace {

std::atomic<bool> interruptedFlag{false};

std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

void TerminalLog::lineAppended(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (progressShown_) {
        std::fputs("\r\033[K", stderr);
        progressShown_ = false;
    }
    std::printf("%s\n", gbkToUtf8(withoutLineEnd(line)).c_str());
    std::fflush(stdout);
}

void TerminalLog::progress(int done, int total) {
    if (!::isatty(STDERR_FILENO)) {
        return;
    }
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "\r\033[K%d/%d", done, total);
    std::fflush(stderr);
    progressShown_ = true;
}

void TerminalLog::endProgress() {
    std::lock_guard lock(mutex_);
    if (progressShown_) {
        std::fputs("\n", stderr);
        progressShown_ = false;
    }
}

void printError(std::string_view gbkText) {
    std::fprintf(stderr, "%s\n", gbkToUtf8(gbkText).c_str());
}

namespace {

sigset_t interruptSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

void holdInterrupts() {
    const sigset_t signals = interruptSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void watchInterrupts(TaskRunner& tasks, std::function<void()> onInterrupt) {
    holdInterrupts();
    const sigset_t signals = interruptSignals();
    (void)tasks.start(TaskKind::Watch,
                      [signals, onInterrupt = std::move(onInterrupt)](std::stop_token stop) {
                          // A short wait at a time, so that the task ends soon after its stop
                          // request.
                          constexpr timespec kTick{0, 100'000'000};
                          while (!stop.stop_requested()) {
                              if (sigtimedwait(&signals, nullptr, &kTick) > 0) {
                                  interruptedFlag = true;
                                  onInterrupt();
                                  return;
                              }
                          }
                      });
}

bool interrupted() {
    return interruptedFlag;
}

}  // namespace quill::cli
