#include "shell/run_bridge.h"

#include <QMetaObject>
#include <QThread>

#include "shell/qt_text.h"

namespace quill::shell {

template <typename Emit>
void RunBridge::deliver(Emit&& emitNow) {
    if (QThread::currentThread() == thread()) {
        emitNow();
    } else {
        QMetaObject::invokeMethod(this, std::forward<Emit>(emitNow), Qt::QueuedConnection);
    }
}

void RunBridge::buttonsChanged(const RunButtons& buttons) {
    deliver([this, buttons] { emit runButtonsChanged(buttons); });
}

void RunBridge::pauseCaptionChanged(bool held) {
    deliver([this, held] { emit pauseHeld(held); });
}

void RunBridge::itemDone(int done, int total) {
    deliver([this, done, total] { emit progress(done, total); });
}

void RunBridge::runFinished(const RunCounts& counts) {
    deliver([this, counts] { emit finished(counts); });
}

void RunBridge::csvWritten(const std::string&, bool) {
    // The completion window has shown the counts; the message of a failed write comes apart.
}

void RunBridge::showMessage(const UserMessage& userMessage) {
    deliver([this, userMessage] { emit message(userMessage); });
}

}  // namespace quill::shell
