// The one owner of the program's threads: counts by kind, waits, and a shutdown that stops
// and joins every task.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/task_runner.h"
#include "common/thread_priority.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

// A task that runs until released or stopped.
struct Gate {
    std::mutex mutex;
    std::condition_variable_any changed;
    bool open = false;

    void wait(std::stop_token stop) {
        std::unique_lock lock(mutex);
        changed.wait(lock, stop, [&] { return open; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

TEST(TaskRunner, CountsAndWaitsByKind) {
    TaskRunner tasks;
    Gate walk, worker;
    ASSERT_TRUE(tasks.start(TaskKind::PageWalk, [&](std::stop_token s) { walk.wait(s); }));
    ASSERT_TRUE(tasks.start(TaskKind::RunWorker, [&](std::stop_token s) { worker.wait(s); }));
    ASSERT_TRUE(tasks.start(TaskKind::RunWorker, [&](std::stop_token s) { worker.wait(s); }));
    EXPECT_EQ(tasks.live(TaskKind::PageWalk), 1);
    EXPECT_EQ(tasks.live(TaskKind::RunWorker), 2);
    EXPECT_EQ(tasks.live(TaskKind::Intake), 0);

    worker.release();
    tasks.waitFor(TaskKind::RunWorker);  // returns although the walk still runs
    EXPECT_EQ(tasks.live(TaskKind::RunWorker), 0);
    EXPECT_EQ(tasks.live(TaskKind::PageWalk), 1);

    walk.release();
    tasks.waitForAll();
    EXPECT_EQ(tasks.live(TaskKind::PageWalk), 0);
}

TEST(TaskRunner, ATaskMayStartAnotherAndItIsCountedBeforeTheFirstEnds) {
    TaskRunner tasks;
    std::atomic<int> ran{0};
    ASSERT_TRUE(tasks.start(TaskKind::Intake, [&](std::stop_token) {
        ASSERT_TRUE(tasks.start(TaskKind::PageWalk, [&](std::stop_token) { ++ran; }));
        ++ran;
    }));
    tasks.waitFor(TaskKind::Intake);
    tasks.waitFor(TaskKind::PageWalk);
    EXPECT_EQ(ran, 2);
}

TEST(TaskRunner, ShutdownStopsJoinsAndRefusesNewTasks) {
    std::atomic<int> ended{0};
    TaskRunner tasks;
    Gate never;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(tasks.start(TaskKind::PageFetch, [&](std::stop_token s) {
            never.wait(s);
            std::this_thread::sleep_for(10ms);  // still joined: ended counts it
            ++ended;
        }));
    }
    tasks.shutdown();
    EXPECT_EQ(ended, 4);
    EXPECT_EQ(tasks.live(TaskKind::PageFetch), 0);
    EXPECT_FALSE(tasks.start(TaskKind::PageFetch, [&](std::stop_token) { ++ended; }));
    tasks.shutdown();  // a second time does nothing
    EXPECT_EQ(ended, 4);
}

// The test's own thread stands for the main thread (gtest runs tests on it).
TEST(TaskRunner, BulkKindsRunBelowTheMainThreadAndTheirOwnTasksNoLower) {
    const int main = threadNice();
    if (main + kBackgroundNice > 19) {
        GTEST_SKIP() << "the test runs too low to go lower";
    }
    const struct {
        TaskKind kind;
        int nice;
    } cases[] = {
        {TaskKind::RunWorker, main + kBackgroundNice},
        {TaskKind::PageWalk, main + kBackgroundNice},
        {TaskKind::Intake, main + kBackgroundNice},
        {TaskKind::FileWrite, main + kBackgroundNice},
        {TaskKind::Delivery, main},
        {TaskKind::FileRead, main},
        {TaskKind::PageFetch, main},
    };
    TaskRunner tasks;
    for (const auto& c : cases) {
        std::atomic<int> seen{-100};
        ASSERT_TRUE(tasks.start(c.kind, [&](std::stop_token) { seen = threadNice(); }));
        tasks.waitFor(c.kind);
        EXPECT_EQ(seen, c.nice) << static_cast<int>(c.kind);
    }
    // A walk started by an intake, a bulk task by a bulk task: no further down.
    std::atomic<int> walk{-100};
    ASSERT_TRUE(tasks.start(TaskKind::Intake, [&](std::stop_token) {
        ASSERT_TRUE(tasks.start(TaskKind::PageWalk, [&](std::stop_token) { walk = threadNice(); }));
    }));
    tasks.waitFor(TaskKind::Intake);
    tasks.waitFor(TaskKind::PageWalk);
    EXPECT_EQ(walk, main + kBackgroundNice);
    EXPECT_EQ(threadNice(), main);  // the starter keeps its own
}

}  // namespace
}  // namespace quill
