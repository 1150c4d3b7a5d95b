#pragma once
// TaskRunner: the one owner of the program's background threads.
//
// Every task runs on a thread of its own with a std::stop_token that shutdown() sets. The
// runner counts the live tasks of each kind, so a front end or a test can wait for, say, the
// run's workers without counting them itself, and shutdown() joins every thread: no thread
// of the program is ever detached. Any thread may call any function, a task included (a
// task may start further tasks; it must not wait for its own kind).

#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quill {

enum class TaskKind {
    RunWorker,  // a collection run's workers
    PageWalk,   // the threads of a shop or category walk
    Intake,     // "添加到列表" while it fetches its first page
    FileWrite,  // the spreadsheet export
    FileRead,   // a list file imported, a run's journal looked at, while the window paints
    PageFetch,  // vendor pages, credentials
    Watch,      // front-end helpers (a signal watch)
    Delivery,   // the session's run and sync events handed on to their listeners
};

class TaskRunner {
  public:
    using Task = std::function<void(std::stop_token)>;

    TaskRunner() = default;
    ~TaskRunner();  // shutdown()
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Starts the task on a thread of its own. False, and nothing started, once shutdown()
    // has begun.
    [[nodiscard]] bool start(TaskKind kind, Task task);

    // Tasks of that kind still running.
    int live(TaskKind kind) const;
    // Waits until no task of that kind is running.
    void waitFor(TaskKind kind);
    // Waits until no task at all is running.
    void waitForAll();

    // Asks every task to stop, refuses new ones and joins every thread.
    void shutdown();

  private:
    struct Entry {
        std::jthread thread;
        bool done = false;
    };
    void finished(std::list<Entry>::iterator entry, TaskKind kind);
    // Joins the threads of tasks that have ended; called without the lock held.
    void reap();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Entry> entries_;
    std::map<TaskKind, int> live_;
    int liveTotal_ = 0;
    bool closed_ = false;
};

}  // namespace quill
