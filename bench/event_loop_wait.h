#pragma once

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace quill::bench {

// Runs the event loop until done() holds, checked every 10 ms; false after timeoutMs.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    bool met = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) {
            met = true;
            loop.quit();
        }
    });
    check.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return met;
}

}  // namespace quill::bench
