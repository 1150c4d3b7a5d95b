#pragma once
// Catches the UI thread in the act of a long stall: a watchdog thread sees the probe's ticks
// stop, and once a tick is thresholdMs overdue it notes what the kernel says the thread is doing
// (its system call and the kernel function it sleeps in) and has the thread itself write down
// its stack from a signal handler. A sample every kEveryMs while the stall lasts shows whether
// the thread is stuck in one place (a lock, a read, the window system) or moving (its own work).
// Addresses in the program are printed as file+offset for addr2line.

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cxxabi.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace quill::bench {

class StallCatcher {
    using Clock = std::chrono::steady_clock;

  public:
    int thresholdMs = 80;
    static constexpr int kEveryMs = 40;
    static constexpr int kSamplesPerStall = 5;

    // Called on the UI thread.
    void start() {
        tid_ = static_cast<pid_t>(::syscall(SYS_gettid));
        thread_ = pthread_self();
        void* warm[4];
        ::backtrace(warm, 4);  // loads the unwinder now, not inside the handler
        struct sigaction action {};
        action.sa_handler = &StallCatcher::onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber(), &action, nullptr);
        tick();
        watchdog_ = std::jthread([this](std::stop_token stop) { watch(stop); });
    }
    void stop() { watchdog_ = {}; }
    ~StallCatcher() { stop(); }

    // Called on the UI thread at every tick.
    void tick() { lastTick_.store(Clock::now().time_since_epoch().count()); }

  private:
    static int signalNumber() { return SIGRTMIN + 5; }

    // Writes the stack of the thread it interrupts into the slot asked for.
    static void onSignal(int) {
        const int slot = slot_.load();
        frames_[slot].store(::backtrace(stacks_[slot], kFrames));
    }

    // The stack of thread into slot; its number of frames, 0 when it did not answer in time.
    static int stackOf(pthread_t thread, pid_t tid, int slot, int waitMs) {
        slot_.store(slot);
        frames_[slot].store(-1);
        if (tid == 0 ? pthread_kill(thread, signalNumber()) != 0
                     : ::syscall(SYS_tgkill, ::getpid(), tid, signalNumber()) != 0) {
            return 0;
        }
        for (int i = 0; i < waitMs * 2 && frames_[slot].load() < 0; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return std::max(frames_[slot].load(), 0);
    }

    static void printStack(int slot, int frames, const char* indent) {
        for (int i = 1; i < frames; ++i) {  // 0 is the handler
            std::printf("CATCH %s#%d %s\n", indent, i, describe(stacks_[slot][i]).c_str());
        }
    }

    static void printKernelStack(pid_t tid, const char* indent) {
        std::FILE* in =
            std::fopen(("/proc/self/task/" + std::to_string(tid) + "/stack").c_str(), "r");
        char text[256];
        while (in != nullptr && std::fgets(text, sizeof text, in) != nullptr) {
            std::printf("CATCH %skernel %s", indent, text);
        }
        if (in != nullptr) {
            std::fclose(in);
        }
    }

    void watch(const std::stop_token& stop) {
        long long caughtTick = 0;
        int samples = 0;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const long long last = lastTick_.load();
            const double lateMs = std::chrono::duration<double, std::milli>(
                                      Clock::now().time_since_epoch() - Clock::duration(last))
                                      .count();
            if (last != caughtTick) {
                samples = 0;
            }
            if (lateMs < thresholdMs + samples * kEveryMs || samples >= kSamplesPerStall) {
                continue;
            }
            caughtTick = last;
            ++samples;
            sample(lateMs);
        }
    }

    void sample(double lateMs) {
        const std::string syscallLine = firstLine("syscall");
        const std::string wchan = firstLine("wchan");
        const std::string state = stateOf(firstLine("stat"));
        timespec mono{};
        clock_gettime(CLOCK_MONOTONIC, &mono);
        const int frames = stackOf(thread_, 0, 0, 100);
        std::printf(
            "CATCH %.0f ms without a tick (monotonic %ld.%03ld): state %s, syscall %s, wchan %s\n",
            lateMs, static_cast<long>(mono.tv_sec), mono.tv_nsec / 1000000, state.c_str(),
            syscallLine.c_str(), wchan.c_str());
        printKernelStack(tid_, "  ");
        printStack(0, frames, "  ");
        printLockOwner(syscallLine);
        std::fflush(stdout);
    }

    // A thread asleep on a contended mutex waits in futex(address, FUTEX_WAIT_PRIVATE, 2);
    // glibc keeps the owner's thread id two ints after the futex word. Where the owner is
    // ready to run but not running, the wait is the owner's wait for a CPU.
    static void printLockOwner(const std::string& syscallLine) {
        unsigned long number = 0;
        unsigned long address = 0;
        unsigned long op = 0;
        unsigned long value = 0;
        if (std::sscanf(syscallLine.c_str(), "%lu %lx %lx %lx", &number, &address, &op, &value) !=
                4 ||
            number != SYS_futex || (op & 0x7f) != 0 || value != 2) {
            return;
        }
        // The address is the one the kernel reports for this process's own futex.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        const int owner = *reinterpret_cast<const volatile int*>(address + 8);
        const std::string stat = firstLine(owner, "stat");
        const auto close = stat.rfind(')');
        std::printf("CATCH   a mutex held by thread %d: %s, schedstat %s, wchan %s\n", owner,
                    close == std::string::npos ? "?" : stat.substr(0, close + 3).c_str(),
                    firstLine(owner, "schedstat").c_str(), firstLine(owner, "wchan").c_str());
        std::printf("CATCH   its nice %s, its stack:\n", niceOf(stat).c_str());
        printKernelStack(owner, "    ");
        // The owner answers once it runs again: a late answer is the owner's wait for a CPU.
        const auto asked = Clock::now();
        const int frames = stackOf({}, owner, 1, 300);
        std::printf("CATCH     (answered after %.1f ms)\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        printStack(1, frames, "    ");
    }

    // The 19th field of stat, after the command.
    static std::string niceOf(const std::string& stat) {
        const auto close = stat.rfind(')');
        if (close == std::string::npos) {
            return "?";
        }
        std::string field;
        int index = 2;
        for (std::size_t i = close + 2; i < stat.size(); ++i) {
            if (stat[i] == ' ') {
                if (++index == 19) {
                    return field;
                }
                field.clear();
            } else {
                field += stat[i];
            }
        }
        return "?";
    }

    std::string firstLine(const char* file) const { return firstLine(tid_, file); }

    static std::string firstLine(pid_t tid, const char* file) {
        const std::string path = "/proc/self/task/" + std::to_string(tid) + "/" + file;
        std::FILE* in = std::fopen(path.c_str(), "r");
        if (in == nullptr) {
            return "?";
        }
        char text[512] = {};
        const bool got = std::fgets(text, sizeof text, in) != nullptr;
        std::fclose(in);
        std::string line = got ? text : "";
        while (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        return line;
    }

    // The one-letter state after the command's closing parenthesis: R running or ready,
    // S asleep, D in uninterruptible I/O.
    static std::string stateOf(const std::string& stat) {
        const auto close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? "?"
                                                                      : stat.substr(close + 2, 1);
    }

    static std::string describe(void* address) {
        Dl_info info{};
        if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
            return "?";
        }
        char text[64];
        std::snprintf(text, sizeof text, "+0x%lx",
                      static_cast<unsigned long>(static_cast<char*>(address) -
                                                 static_cast<char*>(info.dli_fbase)));
        std::string name = std::string(info.dli_fname) + text;
        if (info.dli_sname != nullptr) {
            int status = 0;
            std::unique_ptr<char, decltype(&std::free)> plain(
                abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
            name += std::string("  ") + (status == 0 ? plain.get() : info.dli_sname);
        }
        return name;
    }

    static constexpr int kFrames = 64;
    static inline void* stacks_[2][kFrames] = {};
    static inline std::atomic<int> frames_[2] = {};
    static inline std::atomic<int> slot_{0};

    pid_t tid_ = 0;
    pthread_t thread_{};
    std::atomic<long long> lastTick_{0};
    std::jthread watchdog_;
};

}  // namespace quill::bench
