#pragma once
// The listeners of one source of reports (the log's lines, a queue's run events). One thread
// at a time hands a report to them, with no lock of the set or of its source held while a
// listener runs; so a listener may take its own locks, append to the log, or remove itself.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quill {

template <typename Listener>
class ListenerSet {
  public:
    void add(Listener* listener) {
        std::lock_guard lock(mutex_);
        listeners_.push_back(listener);
    }

    // Once this returns the listener is not called again: a call to it in progress on another
    // thread is waited for. From within a call on the handing thread nothing is waited for
    // (that call is the caller's own). So never remove a listener while holding a lock that
    // it takes.
    void remove(Listener* listener) {
        std::unique_lock lock(mutex_);
        std::erase(listeners_, listener);
        if (handing_ == std::this_thread::get_id()) {
            return;
        }
        idle_.wait(lock, [&] { return calling_ != listener; });
    }

    // Calls call(listener) for each listener, in the order they were added, without the lock;
    // one removed meanwhile is skipped. One handing thread at a time.
    template <typename Call>
    void forEach(Call&& call) {
        std::unique_lock lock(mutex_);
        const std::vector<Listener*> present = listeners_;
        handing_ = std::this_thread::get_id();
        for (Listener* listener : present) {
            if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
                continue;
            }
            calling_ = listener;
            lock.unlock();
            call(*listener);
            lock.lock();
            calling_ = nullptr;
            idle_.notify_all();
        }
        handing_ = std::thread::id();
    }

  private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::vector<Listener*> listeners_;
    Listener* calling_ = nullptr;  // the listener being called, if any
    std::thread::id handing_;      // the thread in forEach, if any
};

}  // namespace quill
