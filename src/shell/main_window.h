#pragma once
// "Quillmor V3.02": the header bar, the banner strip and the four pages, which only the
// header bar switches. Closing the window hides it while a notification-area icon can bring
// it back; without one, closing asks whether to end the program instead.

#include <QMainWindow>
#include <QTimer>

#include "engine/run_events.h"
#include "intake/intake_mode.h"
#include "shell/navigation.h"

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace quill::shell {

class BannerStrip;
class CollectionPage;
class HeaderBar;
class HelpPage;
class SettingsPage;
class StartPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(StartPage* start, CollectionPage* collection, SettingsPage* settings, HelpPage* help,
               QWidget* parent = nullptr);

    HeaderBar* headerBar() const { return headerBar_; }
    BannerStrip* bannerStrip() const { return banner_; }
    QStackedWidget* pages() const { return pages_; }
    CollectionPage* collectionPage() const { return collection_; }
    SettingsPage* settingsPage() const { return settings_; }
    HelpPage* helpPage() const { return help_; }
    StartPage* startPage() const { return start_; }
    Page currentPage() const;
    IntakeMode intakeMode() const;

    // Adds the seven entries to the header bar, the separator after the fifth.
    void buildHeaderBar();
    // What the header bar's entry `number` does when chosen.
    void applyEntry(int number);
    // The exit confirmation was cancelled: the header bar marks the page showing again.
    void keepShowingPage();

    // Closing hides the window when true; otherwise it asks to end the program.
    void setHidesOnClose(bool hides) { hidesOnClose_ = hides; }

    // The status bar during a run and while an address is being read. A paused run says so
    // beside its count and on it; a stopped one keeps its count until the next start.
    void showRunProgress(int done, int total);
    void showRunState(const RunStateChanged& change);
    void hideRunProgress();
    void showIntakeBusy(bool busy);

  signals:
    void exitConfirmationRequested();
    // Closing has hidden the window; a notification-area icon brings it back.
    void hiddenInTray();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // How often a run's count moves on screen, as often as the list and the log show theirs.
    static constexpr int kProgressTickMs = 50;
    void showHeldProgress();

    HeaderBar* headerBar_;
    BannerStrip* banner_;
    QStackedWidget* pages_;
    StartPage* start_;
    CollectionPage* collection_;
    SettingsPage* settings_;
    HelpPage* help_;
    QProgressBar* runProgress_;
    QLabel* busyLabel_;
    QLabel* pausedLabel_;
    bool hidesOnClose_ = false;
    int pageEntry_ = 1;
    QTimer progressTick_;
    int heldProgress_ = -1;  // a count not shown yet  // the entry that chose what shows now
};

}  // namespace quill::shell
