/*
 * Connects the collection page's sync buttons to the session and the session's sync events to the
 * windows. Requests go straight to the session or its controller. Events come back through
 * syncEvent, which queues them, and show, which picks the window by the event's type. The object
 * is a listener from its constructor to its destructor, so the session, desktop and window must
 * outlive it.
 */
#include "shell/sync_controls.h"

#include <QUrl>

#include "session/session.h"
#include "shell/collection_page.h"
#include "shell/desktop.h"
#include "shell/main_window.h"
#include "shell/qt_text.h"
#include "shell/sync_completion_window.h"
#include "texts/user_texts.h"

namespace quill::shell {

SyncControls::SyncControls(Session& session, Desktop& desktop, MainWindow& window)
    : session_(session),
      desktop_(desktop),
      window_(window),
      page_(window.collectionPage()),
      completion_(std::make_unique<SyncCompletionWindow>()) {
    session_.addSyncListener(*this);
    connect(page_, &CollectionPage::syncRequested, this, &SyncControls::start);
    connect(page_, &CollectionPage::syncPauseRequested, this, [this] {
        // Null when there is no sync to control; the click then does nothing.
        if (SyncController* sync = session_.syncController()) {
            sync->pauseOrResume();
        }
    });
    connect(page_, &CollectionPage::syncStopRequested, this, [this] {
        if (SyncController* sync = session_.syncController()) {
            (void)sync->stop();
        }
    });
    connect(completion_.get(), &SyncCompletionWindow::openReportRequested, this,
            [this](const QString& report) {
                if (!desktop_.openExternally(QUrl::fromLocalFile(report))) {
                    desktop_.message(notOpenedText(OpenTarget::SyncReport, toGbk(report)));
                }
            });
}

SyncControls::~SyncControls() {
    session_.removeSyncListener(*this);
}

void SyncControls::syncEvent(const SyncEvent& event) {
    // The event is captured by value, since the reference need not outlive this call. With this as
    // context, Qt drops calls still queued when the object is destroyed.
    QMetaObject::invokeMethod(
        this, [this, event] { show(event); }, Qt::QueuedConnection);
}

void SyncControls::start() {
    // A problem with the typed path ends the start here, before the output target is read.
    if (const std::optional<Problem> problem = page_->completeTypedPath()) {
        desktop_.message(userText(*problem));
        return;
    }
    const StartStep step = session_.startSync(session_.outputTarget().csvPath, {});
    // Only a refusal is reported here; the course of a started sync reaches the windows through
    // show().
    if (const auto* refused = std::get_if<StartRefusal>(&step)) {
        desktop_.message(userText(refused->problem));
    }
}

void SyncControls::show(const SyncEvent& event) {
    if (const auto* change = std::get_if<RunStateChanged>(&event)) {
        page_->showSyncState(*change);
        window_.showRunState(*change);
    } else if (const auto* progress = std::get_if<RunProgress>(&event)) {
        window_.showRunProgress(progress->done, progress->total);
    } else if (const auto* problem = std::get_if<RunProblem>(&event)) {
        desktop_.message(userText(problem->problem));
    } else if (const auto* finished = std::get_if<SyncFinished>(&event)) {
        // SyncFinished carries no run state, so an idle one is made up to reset the page before
        // the completion window appears.
        page_->showSyncState(RunStateChanged{RunState::Idle, false});
        completion_->showFinished(*finished);
    }
}

}  // namespace quill::shell
