#pragma once
// Where the calling thread's time went, as the kernel's scheduler counts it: on a CPU, or
// ready to run but waiting for one (the machine's other work had the cores). What is left of
// a span is time the thread slept: in the event loop's wait, or blocked on a lock, a file or
// the window system.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace quill::bench {

struct ThreadTimes {
    double onCpuMs = 0;
    double waitingMs = 0;

    // Zero where the kernel keeps no scheduler statistics. The file stays open for the
    // thread's life: read every few milliseconds, opening it each time cost a measurable share
    // of the thread's own time.
    static ThreadTimes now() {
        ThreadTimes times;
        thread_local const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return times;
        }
        char text[96] = {};
        const ssize_t read = ::pread(fd, text, sizeof text - 1, 0);
        unsigned long long onCpuNs = 0;
        unsigned long long waitingNs = 0;
        if (read > 0 && std::sscanf(text, "%llu %llu", &onCpuNs, &waitingNs) == 2) {
            times.onCpuMs = onCpuNs / 1e6;
            times.waitingMs = waitingNs / 1e6;
        }
        return times;
    }
};

// A span of the thread's time split three ways; asleep is the rest of the span.
struct SpanSplit {
    double ms = 0;
    double onCpuMs = 0;
    double waitingMs = 0;

    static SpanSplit between(std::chrono::steady_clock::time_point from,
                             std::chrono::steady_clock::time_point to, ThreadTimes start,
                             ThreadTimes end) {
        return {std::chrono::duration<double, std::milli>(to - from).count(),
                end.onCpuMs - start.onCpuMs, end.waitingMs - start.waitingMs};
    }
    double asleepMs() const { return ms - onCpuMs - waitingMs > 0 ? ms - onCpuMs - waitingMs : 0; }
    void print(const char* indent) const {
        std::printf("%s%.1f ms: %.1f on a CPU, %.1f waiting for a CPU, %.1f asleep\n", indent, ms,
                    onCpuMs, waitingMs, asleepMs());
    }
};

}  // namespace quill::bench
