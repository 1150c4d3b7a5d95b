/*
 * Queues log lines and progress counts for one writer thread, and turns SIGINT and SIGTERM into a
 * flag and a callback. Callers only fill fields under mutex_; writeLoop takes them out as a batch,
 * writes with the lock released and then signals changed_, on which drain and drainFor wait. The
 * signal half needs both signals blocked before other threads start, so that the task of
 * watchInterrupts is the one to receive them.
 */
#include "terminal.h"

#include <csignal>
#include <cstdio>
#include <ctime>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "common/gbk_text.h"

namespace quill::cli {
namespace {

// Nothing sets it back, so one signal counts for the rest of the process.
std::atomic<bool> interruptedFlag{false};

// Writes the bytes, waiting while the reader is full, a pipe's worth at a time so that no
// write blocks for long; false once the stop is requested or the output is gone.
bool writeWhenReady(int fd, std::string_view bytes, const std::stop_token& stop) {
    while (!bytes.empty()) {
        if (stop.stop_requested()) {
            return false;
        }
        pollfd ready{fd, POLLOUT, 0};
        // Gives up after 100 ms so that stop is looked at again while the reader takes nothing.
        const int polled = ::poll(&ready, 1, 100);
        if (polled < 0 && errno != EINTR) {
            return false;
        }
        if (polled <= 0) {
            continue;
        }
        if ((ready.revents & POLLOUT) == 0) {
            return false;  // closed, or an error
        }
        // With a PIPE_BUF of 4096, a 10000-byte line goes out as 4096, 4096 and 1808 bytes when
        // each write is complete; after a short write the rest goes round again.
        const ssize_t written =
            ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

TerminalLog::TerminalLog() : writer_([this](std::stop_token stop) { writeLoop(stop); }) {}

// Once the queue is empty, writer_ is destroyed first, being declared last: its destructor
// requests the stop and joins while mutex_ and changed_ still exist.
TerminalLog::~TerminalLog() {
    drain();
}

void TerminalLog::lineAppended(const std::string& line) {
    std::string text = gbkToUtf8(withoutLineEnd(line)) + "\n";
    std::lock_guard lock(mutex_);
    if (!abandoned_) {
        lines_.push_back(std::move(text));
        changed_.notify_all();
    }
}

void TerminalLog::progress(int done, int total) {
    if (!::isatty(STDERR_FILENO)) {
        return;
    }
    std::lock_guard lock(mutex_);
    // A newer count replaces one not yet taken: if 5/20 and 6/20 arrive during one batch, only
    // 6/20 is shown.
    progress_ = {done, total};
    changed_.notify_all();
}

void TerminalLog::endProgress() {
    std::lock_guard lock(mutex_);
    endProgress_ = true;
    changed_.notify_all();
}

void TerminalLog::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        // The writer empties lines_ before it writes, so writing_ covers a batch still on its way
        // out. After abandon() nobody would clear the rest, hence abandoned_.
        return abandoned_ || (lines_.empty() && !progress_ && !endProgress_ && !writing_);
    });
}

bool TerminalLog::drainFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        return abandoned_ || (lines_.empty() && !progress_ && !endProgress_ && !writing_);
    });
}

void TerminalLog::abandon() {
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        lines_.clear();
    }
    // The lock is released by now: a writer in the middle of a batch takes mutex_ once more at its
    // end, so joining with it held would deadlock.
    writer_.request_stop();
    if (writer_.joinable()) {
        writer_.join();
    }
    changed_.notify_all();
}

void TerminalLog::writeLoop(std::stop_token stop) {
    bool outputGone = false;
    for (;;) {
        std::deque<std::string> lines;
        std::optional<std::pair<int, int>> shown;
        bool end = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, stop, [&] { return !lines_.empty() || progress_ || endProgress_; });
            if (stop.stop_requested()) {
                return;
            }
            lines.swap(lines_);
            shown = std::exchange(progress_, std::nullopt);
            end = std::exchange(endProgress_, false);
            writing_ = true;
        }
        for (const std::string& line : lines) {
            // Clears the progress text so that the log line does not run on from it; the next
            // count draws it again.
            if (progressShown_) {
                (void)writeWhenReady(STDERR_FILENO, "\r\033[K", stop);
                progressShown_ = false;
            }
            // A reader that went away takes no more lines; the run goes on.
            outputGone = outputGone || !writeWhenReady(STDOUT_FILENO, line, stop);
        }
        if (shown) {
            const std::string text =
                "\r\033[K" + std::to_string(shown->first) + "/" + std::to_string(shown->second);
            progressShown_ = writeWhenReady(STDERR_FILENO, text, stop);
        }
        if (end && progressShown_) {
            (void)writeWhenReady(STDERR_FILENO, "\n", stop);
            progressShown_ = false;
        }
        std::lock_guard lock(mutex_);
        writing_ = false;
        changed_.notify_all();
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
                                  // Set before the callback, so that a thread it wakes already
                                  // sees interrupted() as true.
                                  interruptedFlag = true;
                                  onInterrupt();
                                  // One signal ends the task; a later one stays blocked and
                                  // pending.
                                  return;
                              }
                          }
                      });
}

bool interrupted() {
    return interruptedFlag;
}

}  // namespace quill::cli
