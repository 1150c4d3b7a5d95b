#pragma once
// Hands changes made on any thread to the UI thread in batches, at most every 50 ms: the first
// change of a batch posts one wake-up to the UI thread, which starts a short timer whose
// timeout runs the owner's flush. So a burst of thousands of changes costs one repaint.

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace quill::shell {

template <typename T>
class UiBatch {
  public:
    static constexpr int kFlushMs = 50;

    // Made on the UI thread, as a member of owner; flush runs there and calls take().
    UiBatch(QObject* owner, std::function<void()> flush) : owner_(owner) {
        timer_.setSingleShot(true);
        timer_.setInterval(kFlushMs);
        QObject::connect(&timer_, &QTimer::timeout, owner, std::move(flush));
    }

    // Lets edit change the pending changes under the lock; any thread.
    // The wake-up is posted after the lock is let go: posting wakes the UI thread, and a
    // background thread woken past is likely to lose the processor right there, for as long
    // as the machine's other work keeps it waiting; the UI thread's take() must not wait
    // for it.
    template <typename Edit>
    void change(Edit&& edit) {
        {
            std::lock_guard lock(mutex_);
            edit(pending_);
            if (wakePosted_) {
                return;
            }
            wakePosted_ = true;
        }
        QMetaObject::invokeMethod(
            owner_,
            [this] {
                if (!timer_.isActive()) {
                    timer_.start();
                }
            },
            Qt::QueuedConnection);
    }

    // Lets read look at the pending changes under the lock; any thread.
    template <typename Read>
    void read(Read&& look) const {
        std::lock_guard lock(mutex_);
        look(static_cast<const std::vector<T>&>(pending_));
    }

    // The changes so far, in order; the next change starts a new batch.
    std::vector<T> take() {
        std::lock_guard lock(mutex_);
        wakePosted_ = false;
        return std::exchange(pending_, {});
    }

  private:
    QObject* owner_;
    QTimer timer_;
    mutable std::mutex mutex_;
    std::vector<T> pending_;
    bool wakePosted_ = false;
};

}  // namespace quill::shell
