/*
 * Turns each run event into the matching Qt signal, directly or through the event queue of the
 * bridge's thread.
 */
#include "shell/run_bridge.h"

#include <QMetaObject>
#include <QThread>

namespace quill::shell {
namespace {

// Merges the lambdas into one visitor; std::visit needs a match for each kind of RunEvent, so a
// new kind needs its lambda in emitNow().
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

void RunBridge::runEvent(const RunEvent& event) {
    if (QThread::currentThread() == thread()) {
        emitNow(event);
    } else {
        // The lambda holds a copy, because the caller's event may be gone when it runs.
        QMetaObject::invokeMethod(
            this, [this, event] { emitNow(event); }, Qt::QueuedConnection);
    }
}

void RunBridge::emitNow(const RunEvent& event) {
    std::visit(Overloaded{
                   [this](const RunStateChanged& e) { emit stateChanged(e); },
                   [this](const RunProgress& e) { emit progress(e.done, e.total); },
                   [this](const RunCompleted& e) { emit completed(e); },
                   [this](const CsvOutcome& e) { emit csvOutcome(e); },
                   [this](const RunProblem& e) { emit problem(e.problem); },
               },
               event);
}

}  // namespace quill::shell
