#include "common/task_runner.h"

#include <vector>

#include "common/thread_priority.h"

namespace quill {
namespace {

// Bulk work waits its turn behind the window. What the window itself waits for (a file read,
// start-up's page fetches) and the delivery of events to it keep the main thread's priority.
bool background(TaskKind kind) {
    switch (kind) {
        case TaskKind::RunWorker:
        case TaskKind::PageWalk:
        case TaskKind::Intake:
        case TaskKind::FileWrite:
            return true;
        case TaskKind::PageFetch:
        case TaskKind::FileRead:
        case TaskKind::Watch:
        case TaskKind::Delivery:
            return false;
    }
    return false;
}

}  // namespace

TaskRunner::~TaskRunner() {
    shutdown();
}

bool TaskRunner::start(TaskKind kind, Task task) {
    reap();
    std::lock_guard lock(mutex_);
    if (closed_) {
        return false;
    }
    ++live_[kind];
    ++liveTotal_;
    auto entry = entries_.emplace(entries_.end());
    // The thread is made under the lock, so it cannot report its end before its entry holds
    // it.
    entry->thread = std::jthread([this, entry, kind, task = std::move(task)](std::stop_token stop) {
        if (background(kind)) {
            runInBackground();
        }
        task(std::move(stop));
        finished(entry, kind);
    });
    return true;
}

void TaskRunner::finished(std::list<Entry>::iterator entry, TaskKind kind) {
    std::lock_guard lock(mutex_);
    entry->done = true;
    --live_[kind];
    --liveTotal_;
    changed_.notify_all();
}

void TaskRunner::reap() {
    std::list<Entry> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            const auto next = std::next(it);
            if (it->done) {
                ended.splice(ended.end(), entries_, it);
            }
            it = next;
        }
    }
    // Each has only its return left to make; the jthreads join as the list goes.
}

int TaskRunner::live(TaskKind kind) const {
    std::lock_guard lock(mutex_);
    const auto found = live_.find(kind);
    return found == live_.end() ? 0 : found->second;
}

void TaskRunner::waitFor(TaskKind kind) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return live_[kind] == 0; });
    }
    reap();
}

void TaskRunner::waitForAll() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return liveTotal_ == 0; });
    }
    reap();
}

void TaskRunner::shutdown() {
    std::list<Entry> all;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        for (Entry& entry : entries_) {
            entry.thread.request_stop();
        }
        all.splice(all.end(), entries_);
    }
    // A task may still be starting another only until closed_ was set, so nothing is added
    // after this; the threads join as the list goes.
    all.clear();
}

}  // namespace quill
