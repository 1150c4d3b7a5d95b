// The log's listeners are called outside every lock of the core: a listener may take locks of
// its own, append, remove itself or stop the run, and no line is lost, split or reordered.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/activity_log.h"
#include "engine/run_gate.h"
#include "support/listener_probes.h"

namespace quill {
namespace {

using test::CallingListener;
using test::withinDeadlockGuard;

TEST(ActivityLogListener, MayTakeALockThatTheAppendingThreadHolds) {
    ActivityLog log;
    ActivityLogRecorder recorder;
    std::mutex model;  // a front end's own lock
    std::promise<void> entered;
    bool once = false;
    CallingListener takesModel([&](const std::string&) {
        if (!once) {
            once = true;
            entered.set_value();
        }
        std::lock_guard lock(model);
    });
    log.addListener(&takesModel);
    log.addListener(&recorder);
    withinDeadlockGuard([&] {
        std::unique_lock held(model);
        std::thread worker([&] { log.append("worker\r\n"); });
        entered.get_future().wait();  // the worker's listener now waits for `model`
        log.append("front end\r\n");  // under `model`, as a window appends while it updates
        held.unlock();
        worker.join();
    });
    log.waitUntilDelivered();
    EXPECT_EQ(recorder.lines(), (std::vector<std::string>{"worker\r\n", "front end\r\n"}));
    log.removeListener(&recorder);
    log.removeListener(&takesModel);
}

// Echoes each line that starts with "x", and leaves at "bye".
class Echo : public ActivityLogListener {
  public:
    explicit Echo(ActivityLog& log) : log_(log) {}
    void lineAppended(const std::string& line) override {
        seen.push_back(line);
        if (line.starts_with("x")) {
            log_.append("echo " + line);
        } else if (line == "bye\r\n") {
            log_.removeListener(this);
        }
    }
    std::vector<std::string> seen;

  private:
    ActivityLog& log_;
};

TEST(ActivityLogListener, MayAppendAndRemoveItselfFromWithin) {
    ActivityLog log;
    ActivityLogRecorder recorder;
    Echo echo(log);
    log.addListener(&echo);
    log.addListener(&recorder);
    withinDeadlockGuard([&] {
        log.append("x1\r\n");
        log.append("bye\r\n");
        log.append("x2\r\n");
    });
    // Each line reaches every listener before the next one, the echo in its turn.
    EXPECT_EQ(recorder.lines(),
              (std::vector<std::string>{"x1\r\n", "echo x1\r\n", "bye\r\n", "x2\r\n"}));
    EXPECT_EQ(echo.seen, (std::vector<std::string>{"x1\r\n", "echo x1\r\n", "bye\r\n"}));
    log.removeListener(&recorder);
}

TEST(ActivityLogListener, MayStopTheRunWhoseLineItReads) {
    ActivityLog log;
    ActivityLogRecorder recorder;
    RunGate gate;
    CallingListener stopper([&](const std::string&) { gate.stop(); });
    log.addListener(&stopper);
    log.addListener(&recorder);
    withinDeadlockGuard([&] {
        EXPECT_TRUE(gate.outputLine(log, "first\r\n"));
        EXPECT_FALSE(gate.outputLine(log, "after the stop\r\n"));
    });
    EXPECT_TRUE(gate.stopped());
    EXPECT_EQ(recorder.lines(), (std::vector<std::string>{"first\r\n"}));
    log.removeListener(&recorder);
    log.removeListener(&stopper);
}

// A line appended while another thread delivers is on its way when append returns; the
// listener still gets it before its removal returns (a command line program that ends).
TEST(ActivityLogListener, RemovalDeliversTheLinesAppendedBefore) {
    ActivityLog log;
    ActivityLogRecorder recorder;
    std::promise<void> entered;
    std::promise<void> proceed;
    std::shared_future<void> proceeding = proceed.get_future().share();
    CallingListener slow([&](const std::string& line) {
        if (line == "slow\r\n") {
            entered.set_value();
            proceeding.wait();
        }
    });
    log.addListener(&slow);
    log.addListener(&recorder);
    withinDeadlockGuard([&] {
        std::thread worker([&] { log.append("slow\r\n"); });
        entered.get_future().wait();
        log.append("last\r\n");  // the worker delivers it
        proceed.set_value();
        log.removeListener(&recorder);
        EXPECT_EQ(recorder.lines(), (std::vector<std::string>{"slow\r\n", "last\r\n"}));
        worker.join();
    });
    log.removeListener(&slow);
}

// Several threads append numbered lines while one listener is removed: every line arrives
// whole, each thread's in order, none lost; the removed listener got an unbroken start of each
// thread's lines and nothing once its removal returned.
TEST(ActivityLogListener, ManyThreadsLinesWholeInOrderWhileAListenerLeaves) {
    constexpr int kThreads = 4;
    constexpr int kLines = 400;
    ActivityLog log;
    ActivityLogRecorder staying;
    std::mutex leavingMutex;
    std::condition_variable leavingSaw;
    std::vector<std::string> leavingLines;
    std::atomic<bool> removed{false};
    std::atomic<int> afterRemoval{0};
    CallingListener leaving([&](const std::string& line) {
        if (removed) {
            ++afterRemoval;
        }
        std::lock_guard lock(leavingMutex);
        leavingLines.push_back(line);
        leavingSaw.notify_all();
    });
    log.addListener(&staying);
    log.addListener(&leaving);
    withinDeadlockGuard([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i) {
                    // Long enough that a torn line would show.
                    log.append("t" + std::to_string(t) + " " + std::to_string(i) + " " +
                               std::string(200, static_cast<char>('a' + t)) + "\r\n");
                }
            });
        }
        {
            std::unique_lock lock(leavingMutex);
            leavingSaw.wait(lock, [&] { return leavingLines.size() >= kLines; });
        }
        log.removeListener(&leaving);
        removed = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
    });
    EXPECT_EQ(afterRemoval, 0);

    // Each thread's numbers, in the order a listener got them; a malformed line fails.
    const auto numbersOf = [](const std::vector<std::string>& lines) {
        std::map<int, std::vector<int>> numbers;
        for (const std::string& line : lines) {
            int t = -1;
            int i = -1;
            char tail[256] = {};
            if (std::sscanf(line.c_str(), "t%d %d %255s", &t, &i, tail) != 3 || t < 0 ||
                t >= kThreads ||
                line != "t" + std::to_string(t) + " " + std::to_string(i) + " " +
                            std::string(200, static_cast<char>('a' + t)) + "\r\n") {
                ADD_FAILURE() << "a line not whole: " << line.substr(0, 40);
                continue;
            }
            numbers[t].push_back(i);
        }
        return numbers;
    };
    const std::map<int, std::vector<int>> all = numbersOf(staying.lines());
    for (int t = 0; t < kThreads; ++t) {
        std::vector<int> expected(kLines);
        for (int i = 0; i < kLines; ++i) {
            expected[i] = i;
        }
        EXPECT_EQ(all.count(t) ? all.at(t) : std::vector<int>(), expected) << "thread " << t;
    }
    std::lock_guard lock(leavingMutex);
    EXPECT_GE(leavingLines.size(), static_cast<std::size_t>(kLines));
    for (const auto& [t, numbers] : numbersOf(leavingLines)) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            ASSERT_EQ(numbers[i], static_cast<int>(i)) << "thread " << t;
        }
    }
    log.removeListener(&staying);
}

}  // namespace
}  // namespace quill
