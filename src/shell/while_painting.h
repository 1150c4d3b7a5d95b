#pragma once
// Work the UI thread must wait for before it goes on (a large list file read, a run's journal
// looked at), done in a task while the UI thread keeps painting and serving its timers and
// posted events. The user's clicks and keys wait until the work is done, as they would while
// it blocked the thread; so the caller sees it done in order.

#include <QEventLoop>
#include <QMetaObject>
#include <stop_token>

#include "common/task_runner.h"

namespace quill::shell {

template <typename Work>
void runWhilePainting(TaskRunner& tasks, Work&& work) {
    QEventLoop loop;
    const bool started = tasks.start(TaskKind::FileRead, [&](std::stop_token) {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (started) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        tasks.waitFor(TaskKind::FileRead);
    } else {
        work();  // the session is closing: no task starts any more
    }
}

}  // namespace quill::shell
