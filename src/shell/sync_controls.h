#pragma once
// "同步价格库存": syncs the CSV file in the path box through the session, showing the sync on
// the run's progress bar, pause and stop buttons, and its end in a completion window.
//
// The session delivers the sync's events on its delivery task; each is copied to the UI
// thread before any window sees it.

#include <QObject>
#include <memory>

#include "engine/sync_events.h"

namespace quill {
class Session;
}

namespace quill::shell {

class CollectionPage;
class Desktop;
class MainWindow;
class SyncCompletionWindow;

class SyncControls : public QObject, public SyncListener {
    Q_OBJECT
  public:
    SyncControls(Session& session, Desktop& desktop, MainWindow& window);
    ~SyncControls() override;

    void syncEvent(const SyncEvent& event) override;
    SyncCompletionWindow& completionWindow() { return *completion_; }

  private:
    void start();
    void show(const SyncEvent& event);

    Session& session_;
    Desktop& desktop_;
    MainWindow& window_;
    CollectionPage* page_;
    std::unique_ptr<SyncCompletionWindow> completion_;
};

}  // namespace quill::shell
