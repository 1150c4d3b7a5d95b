#pragma once
// The UI thread's lateness: a timer that should tick every kTickMs notes how late each tick
// came, and how much of the phase the thread spent on the CPU.

#include <ctime>

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "stall_catcher.h"
#include "thread_times.h"

namespace quill::bench {

// A tick every kTickMs on the UI thread; a tick that comes late shows how long the thread was
// busy with something else (a batch of rows, a paint, a file read).
class LatenessProbe {
    using Clock = std::chrono::steady_clock;

  public:
    static constexpr int kTickMs = 5;

    LatenessProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            if (catchLateMs > 0) {
                catcher_.tick();
            }
            const ThreadTimes times = ThreadTimes::now();
            const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
            lateness_.push_back(std::max(0.0, gap - kTickMs));
            if (lateness_.back() > largest_) {
                largest_ = lateness_.back();
                largestAt_ = std::chrono::duration<double>(now - first_).count();
            }
            keepIfLongest(std::chrono::duration<double>(now - first_).count(),
                          SpanSplit::between(last_, now, lastTimes_, times));
            last_ = now;
            lastTimes_ = times;
        });
    }

    void start() {
        busyFrom_ = threadCpuMs();
        lateness_.clear();
        largest_ = largestAt_ = 0;
        longest_.clear();
        last_ = first_ = Clock::now();
        lastTimes_ = ThreadTimes::now();
        timer_.start();
        if (catchLateMs > 0) {
            catcher_.thresholdMs = catchLateMs;
            catcher_.start();
        }
    }
    void stop() {
        catcher_.stop();
        timer_.stop();
        busyMs_ = threadCpuMs() - busyFrom_;
        seconds_ = std::chrono::duration<double>(Clock::now() - first_).count();
    }

    // A watchdog writes down the UI thread's stack when a tick is this many ms overdue; 0: no.
    int catchLateMs = 0;

    void print(const char* phase) const {
        std::vector<double> sorted = lateness_;
        std::sort(sorted.begin(), sorted.end());
        const double largest = sorted.empty() ? 0 : sorted.back();
        const double p99 = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
        std::printf(
            "%-7s UI lateness: largest %.1f ms (%.1f s into the phase), 99th percentile %.1f ms"
            " (%zu ticks of %d ms)  (goal: largest <= 50 ms)\n",
            phase, largest, largestAt_, p99, sorted.size(), kTickMs);
        std::printf(
            "        the UI thread was busy %.0f%% of the phase (%.0f ms of CPU in %.1f s)\n",
            busyMs_ / 10 / seconds_, busyMs_, seconds_);
        std::printf("        the longest gaps between ticks, where the UI thread's time went:\n");
        for (const auto& [at, split] : longest_) {
            // The monotonic clock at the gap's end, to cut a perf recording to it.
            const double monotonic =
                std::chrono::duration<double>(first_.time_since_epoch()).count() + at;
            std::printf("          at %5.1f s (monotonic %.3f)  ", at, monotonic);
            split.print("");
        }
    }

  private:
    static constexpr std::size_t kLongestKept = 5;

    void keepIfLongest(double at, const SpanSplit& split) {
        if (longest_.size() == kLongestKept && split.ms <= longest_.back().second.ms) {
            return;
        }
        if (longest_.size() == kLongestKept) {
            longest_.pop_back();
        }
        longest_.emplace_back(at, split);
        std::sort(longest_.begin(), longest_.end(),
                  [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
    }

    QTimer timer_;
    StallCatcher catcher_;
    static double threadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }

    Clock::time_point last_, first_;
    ThreadTimes lastTimes_;
    std::vector<std::pair<double, SpanSplit>> longest_;  // (seconds into the phase, gap)
    double busyFrom_ = 0;
    double busyMs_ = 0;
    double seconds_ = 0;
    double largest_ = 0;
    double largestAt_ = 0;
    std::vector<double> lateness_;
};

}  // namespace quill::bench
