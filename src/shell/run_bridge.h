#pragma once
// The collection run's events, carried to the UI thread. The workers report on their own
// threads; each event is copied and re-emitted as a signal on the thread that owns the
// bridge. Events reported on that thread itself are emitted at once.

#include <QObject>

#include "engine/run_events.h"

namespace quill::shell {

class RunBridge : public QObject, public RunListener {
    Q_OBJECT
  public:
    using QObject::QObject;

    void runEvent(const RunEvent& event) override;

  signals:
    void stateChanged(quill::RunStateChanged change);
    void progress(int done, int total);
    void completed(quill::RunCompleted completion);
    void csvOutcome(quill::CsvOutcome outcome);
    void problem(quill::Problem problem);

  private:
    void emitNow(const RunEvent& event);
};

}  // namespace quill::shell
