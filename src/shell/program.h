#pragma once
// The program as a whole: its state for its whole life, its windows, and the start-up
// sequence that shows the splash window while it loads the credentials and the settings.

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "engine/collection_run.h"
#include "gateway/credential_loader.h"
#include "gateway/credential_pool.h"
#include "intake/address_intake.h"
#include "settings/endpoints.h"
#include "settings/options.h"
#include "shell/intake_runner.h"
#include "shell/output_target_holder.h"
#include "shell/run_bridge.h"
#include "shell/skin.h"
#include "shell/web_page_loader.h"

namespace quill::shell {

class ColourSliders;
class CompletionWindow;
class Desktop;
class ExitConfirmWindow;
class MainWindow;
class SplashWindow;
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
    ColourSliders& colourSliders() { return *sliders_; }
    TrayIcon* trayIcon() { return tray_.get(); }
    const Skin& skin() const { return skin_; }
    ItemList& itemList() { return itemList_; }
    ActivityLog& activityLog() { return log_; }
    Options& options() { return options_; }
    OutputTarget outputTarget() const { return output_.get(); }
    const CredentialPool* credentials() const { return pool_.get(); }
    CollectionController* controller() { return controller_.get(); }
    AddressIntake& intake() { return intake_; }
    WebPageLoader& pageLoader() { return pageLoader_; }
    const std::string& programFolder() const { return folder_; }

  signals:
    // The splash window has been made and is about to show its first status.
    void splashCreated(quill::shell::SplashWindow* splash);
    // The start-up sequence has ended with the main window shown.
    void started();

  private:
    CredentialLoad loadCredentialsWhilePainting();
    void connectWindows();
    void startRun();
    void showInstructions();
    void loadWebPages();

    const std::string folder_;
    Desktop& desktop_;
    std::function<void()> endProgram_;

    Endpoints endpoints_;
    Options options_;
    ItemList itemList_;
    ActivityLog log_;
    OutputTargetHolder output_;
    std::unique_ptr<CredentialPool> pool_;
    RunBridge bridge_;
    AddressIntake intake_;
    IntakeRunner intakeRunner_;
    std::unique_ptr<CollectionController> controller_;
    Skin skin_;

    std::unique_ptr<MainWindow> window_;
    ColourSliders* sliders_ = nullptr;
    std::unique_ptr<ExitConfirmWindow> exit_;
    std::unique_ptr<CompletionWindow> completion_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<SplashWindow> splash_;
    WebPageLoader pageLoader_;
    QTimer trimTimer_;
};

}  // namespace quill::shell
