#pragma once
// The collection run's reports, carried to the UI thread. The workers call the RunListener
// functions on their own threads; each report is copied and re-emitted as a signal on the
// thread that owns the bridge. Reports made on that thread itself are emitted at once.

#include <QObject>
#include <QString>

#include "engine/collection_run.h"

namespace quill::shell {

class RunBridge : public QObject, public RunListener {
    Q_OBJECT
  public:
    using QObject::QObject;

    void buttonsChanged(const RunButtons& buttons) override;
    void pauseCaptionChanged(bool held) override;
    void itemDone(int done, int total) override;
    void runFinished(const RunCounts& counts) override;
    void csvWritten(const std::string& path, bool written) override;
    void showMessage(const UserMessage& message) override;

  signals:
    void runButtonsChanged(quill::RunButtons buttons);
    void pauseHeld(bool held);
    void progress(int done, int total);
    void finished(quill::RunCounts counts);
    void message(quill::UserMessage message);

  private:
    template <typename Emit>
    void deliver(Emit&& emitNow);
};

}  // namespace quill::shell
