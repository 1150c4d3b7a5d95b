#pragma once
// The desktop program: its windows on top of the session, and the start-up sequence that
// shows the splash window while the session opens.

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "session/session.h"
#include "shell/run_bridge.h"
#include "shell/skin.h"
#include "shell/web_page_loader.h"

class QTextBrowser;

namespace quill::shell {

class ColourSliders;
class CompletionWindow;
class Desktop;
class ExitConfirmWindow;
class MainWindow;
class SplashWindow;
class SyncControls;
class TrayIcon;

class Program : public QObject {
    Q_OBJECT
  public:
    // programFolder holds options/ and the default output (GBK path, no trailing "/").
    // endProgram ends the process from the exit confirmation; by default at once.
    Program(std::string programFolder, Desktop& desktop, std::function<void()> endProgram = {});
    ~Program() override;

    // The start-up sequence. False when the program cannot run (no credentials): the
    // user has been told, and the main window never showed.
    bool start();
    // Puts the icon in the notification area and makes closing the main window hide it;
    // start() does this where the desktop has a notification area.
    void installTray();

    MainWindow& mainWindow() { return *window_; }
    ExitConfirmWindow& exitConfirmWindow() { return *exit_; }
    CompletionWindow& completionWindow() { return *completion_; }
    SyncControls& syncControls() { return *sync_; }
    TrayIcon* trayIcon() { return tray_.get(); }
    const Skin& skin() const { return skin_; }
    ItemList& itemList() { return session_.itemList(); }
    ActivityLog& activityLog() { return session_.log(); }
    Options& options() { return session_.options(); }
    OutputTarget outputTarget() const { return session_.outputTarget(); }
    const CredentialPool* credentials() const { return session_.credentials(); }
    CollectionController* controller() { return session_.controller(); }
    // Until the run's events so far have reached the window's bridge (which then posts them to
    // the window's thread).
    void waitForRunEvents() { session_.waitForRunEvents(); }
    AddressIntake& intake() { return session_.intake(); }
    const std::string& programFolder() const { return session_.programFolder(); }

  signals:
    // The splash window has been made and is about to show its first status.
    void splashCreated(quill::shell::SplashWindow* splash);
    // The start-up sequence has ended with the main window shown.
    void started();

  private:
    OpenOutcome openWhilePainting();
    void connectWindows();
    void addToList(const QString& addressBoxText);
    void showIntakeBusy(bool busy);
    void intakeEnded(const IntakeEnd& end);
    // "开始采集": the session decides the start; the window asks its questions as dialogs.
    void startCollecting();
    void showRunStarting(const RunReady& ready);
    // A run's problem in a message; one the settings can mend offers the settings page.
    void showRunProblem(const Problem& problem);
    // Offers the newest unfinished work (once each); true when the seller chose to continue
    // it, which sets the path.
    bool offerUnfinishedRun();
    void showInstructions();
    void confirmExit();
    // "确 定" of the exit question: ends the program once a CSV file being written is whole.
    void leave();
    void loadWebPages();
    void showFirstStartDefaults();
    void openLink(QTextBrowser* view, const QUrl& page, const QUrl& link);

    Desktop& desktop_;
    std::function<void()> endProgram_;

    RunBridge bridge_;
    Session session_;
    Skin skin_;

    std::unique_ptr<MainWindow> window_;
    ColourSliders* sliders_ = nullptr;
    std::unique_ptr<ExitConfirmWindow> exit_;
    std::unique_ptr<CompletionWindow> completion_;
    std::unique_ptr<SyncControls> sync_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<SplashWindow> splash_;
    WebPageLoader pageLoader_;
    QTimer trimTimer_;
    // The log has said, for the run going, that rows added now wait for the next run.
    bool toldRowsWaitForNextRun_ = false;
    int intakesGoing_ = 0;                     // intakes whose end has not come yet, walks included
    std::set<std::string> offeredUnfinished_;  // CSV paths whose unfinished work was offered
    std::string chosenUnfinished_;             // the one the seller chose to continue
    std::string runCsv_;                       // the run going writes this CSV file
    int runDone_ = 0;                          // its last progress
    int runTotal_ = 0;
    bool runReferencesThisComputer_ = true;  // its pictures are referenced by this computer's paths
    bool toldHiddenInTray_ = false;
};

}  // namespace quill::shell
