/*
 * Frames four ready-made pages and turns chosen entries, run reports and close requests into what
 * the window shows. A header entry reaches applyEntry, which looks its number up in the navigation
 * table and sets banner, page and intake mode from it. Run counts reach showRunProgress, wait in
 * heldProgress_ and are drawn by showHeldProgress at the next tick, or sooner when showRunState
 * reports a change. The constructor adds no entries, so buildHeaderBar has to run before one can
 * be chosen.
 */
#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include "shell/address_box.h"
#include "shell/banner_strip.h"
#include "shell/collection_page.h"
#include "shell/header_bar.h"
#include "shell/help_page.h"
#include "shell/pictures.h"
#include "shell/rule_line.h"
#include "shell/settings_page.h"
#include "shell/start_page.h"

namespace quill::shell {

MainWindow::MainWindow(StartPage* start, CollectionPage* collection, SettingsPage* settings,
                       HelpPage* help, QWidget* parent)
    : QMainWindow(parent),
      headerBar_(new HeaderBar),
      banner_(new BannerStrip),
      pages_(new QStackedWidget),
      start_(start),
      collection_(collection),
      settings_(settings),
      help_(help),
      runProgress_(new QProgressBar),
      busyLabel_(new QLabel),
      pausedLabel_(new QLabel) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quillmor V" QUILLMOR_VERSION));
    setWindowIcon(programIcon());
    resize(703, 668);

    pages_->setObjectName(QStringLiteral("pages"));
    // The order has to match the Page values, since currentPage() and applyEntry() cast between
    // Page and stack index: settings_ goes in third and gets index 2, Page::Settings. The stack
    // also becomes the pages' parent and owner.
    pages_->addWidget(start_);
    pages_->addWidget(collection_);
    pages_->addWidget(settings_);
    pages_->addWidget(help_);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerBar_);
    layout->addWidget(ruleLine(central));
    layout->addWidget(banner_);
    layout->addSpacing(4);
    layout->addWidget(pages_, 1);
    setCentralWidget(central);

    runProgress_->setObjectName(QStringLiteral("runProgress"));
    runProgress_->setFixedWidth(220);
    runProgress_->setFormat(QStringLiteral("%v / %m"));
    runProgress_->hide();
    busyLabel_->setObjectName(QStringLiteral("intakeBusy"));
    busyLabel_->setText(QStringLiteral("正在读取地址--"));
    busyLabel_->hide();
    pausedLabel_->setObjectName(QStringLiteral("pausedLabel"));
    pausedLabel_->setText(QStringLiteral("已暂停"));
    pausedLabel_->hide();
    statusBar()->addPermanentWidget(busyLabel_);
    statusBar()->addPermanentWidget(pausedLabel_);
    statusBar()->addPermanentWidget(runProgress_);
    statusBar()->setSizeGripEnabled(false);

    progressTick_.setSingleShot(true);
    progressTick_.setInterval(kProgressTickMs);
    connect(&progressTick_, &QTimer::timeout, this, &MainWindow::showHeldProgress);

    banner_->setPicture(startBanner());
    connect(headerBar_, &HeaderBar::entryChosen, this, &MainWindow::applyEntry);
}

Page MainWindow::currentPage() const {
    return static_cast<Page>(pages_->currentIndex());
}

IntakeMode MainWindow::intakeMode() const {
    return collection_->addressBox()->intakeMode();
}

void MainWindow::buildHeaderBar() {
    const auto& entries = navigationEntries();
    auto add = [&](int number) {
        const NavigationEntry& entry = entries[static_cast<std::size_t>(number - 1)];
        headerBar_->addEntry(svgPixmap(entry.picture, kEntryPictureSize, devicePixelRatioF()),
                             entry.caption);
    };
    add(1);
    add(2);
    headerBar_->addSeparator(kSeparatorAfterEntry);
    for (int number = 3; number <= 7; ++number) {
        add(number);
    }
}

// An unset field leaves what it governs alone: entry 5 shows the settings page but keeps the
// address box's mode and label. Numbers outside 1 to 7 do nothing.
void MainWindow::applyEntry(int number) {
    const auto& entries = navigationEntries();
    if (number < 1 || number > static_cast<int>(entries.size())) {
        return;
    }
    const NavigationEntry& entry = entries[static_cast<std::size_t>(number - 1)];
    // Returns before pageEntry_ changes, so that keepShowingPage() can go back to it: choosing 7
    // while entry 3 shows leaves pageEntry_ at 3.
    if (entry.opensExitConfirmation) {
        emit exitConfirmationRequested();
        return;
    }
    pageEntry_ = number;
    if (entry.banner) {
        banner_->setPicture(*entry.banner);
        banner_->setText(entry.bannerText);
    }
    if (!entry.addressLabel.isEmpty()) {
        collection_->addressLabel()->setText(entry.addressLabel);
    }
    if (entry.page) {
        pages_->setCurrentIndex(static_cast<int>(*entry.page));
    }
    if (entry.mode != IntakeMode::None) {
        collection_->addressBox()->changeMode(entry.mode);
    }
}

void MainWindow::keepShowingPage() {
    // Left on "退出系统", the entry could not be chosen again until another one was.
    headerBar_->select(pageEntry_);
}

// A total of 0 gets a maximum of 1, because QProgressBar draws the range 0 to 0 as a moving busy
// bar.
void MainWindow::showRunProgress(int done, int total) {
    // The count moving on in the same run waits for the next tick: QProgressBar repaints at
    // once whenever its text changes, and a frame an item kept the seller's clicks waiting.
    const int maximum = std::max(total, 1);
    // isHidden() asks about the bar itself; isVisible() would also be false while the whole window
    // is hidden, and every count would then skip the tick. A new maximum or a falling count is
    // taken as another run and shown at once, dropping any held count.
    if (runProgress_->isHidden() || runProgress_->maximum() != maximum ||
        done < runProgress_->value()) {
        progressTick_.stop();
        heldProgress_ = -1;
        runProgress_->setRange(0, maximum);
        runProgress_->setValue(done);
        runProgress_->show();
        return;
    }
    // Only the newest count survives: 6, 7 and 8 arriving within one tick are drawn as 8. A
    // running timer is not restarted, or steady reports could put the drawing off without end.
    heldProgress_ = done;
    if (!progressTick_.isActive()) {
        progressTick_.start();
    }
}

void MainWindow::showHeldProgress() {
    progressTick_.stop();
    if (heldProgress_ >= 0) {
        // Painted with the window's next frame: QProgressBar::setValue paints and flushes the
        // bar at once, a frame of its own every tick of a run.
        runProgress_->setUpdatesEnabled(false);
        runProgress_->setValue(heldProgress_);
        runProgress_->setUpdatesEnabled(true);
        heldProgress_ = -1;
    }
}

void MainWindow::showRunState(const RunStateChanged& change) {
    showHeldProgress();  // a pause or a stop shows the count it came at
    const bool going = change.state == RunState::Running || change.state == RunState::Paused;
    // `held` decides, not the state alone: a going run with `held` false shows the plain count
    // even in RunState::Paused.
    const bool paused = going && change.held;
    pausedLabel_->setVisible(paused);
    if (going) {
        runProgress_->setFormat(paused ? QStringLiteral("已暂停  %v / %m")
                                       : QStringLiteral("%v / %m"));
    } else if (change.state == RunState::Finishing) {
        hideRunProgress();  // the completion window tells the end
    } else if (!runProgress_->isHidden()) {
        runProgress_->setFormat(QStringLiteral("已停止  %v / %m"));  // how far the run got
    }
}

void MainWindow::hideRunProgress() {
    // The held count goes with the bar; a tick still pending would otherwise write the old run's
    // count into it.
    progressTick_.stop();
    heldProgress_ = -1;
    runProgress_->hide();
    runProgress_->setFormat(QStringLiteral("%v / %m"));
}

void MainWindow::showIntakeBusy(bool busy) {
    busyLabel_->setVisible(busy);
    // QApplication keeps override cursors on a stack, so each call with true needs its own later
    // call with false.
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Ignored in both cases, so Qt does not close the window itself; it is hidden below or stays
    // while the exit question is put.
    event->ignore();
    if (hidesOnClose_) {
        hide();
        emit hiddenInTray();
    } else {
        emit exitConfirmationRequested();
    }
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        headerBar_->redrawCompletely();
    }
    QMainWindow::changeEvent(event);
}

}  // namespace quill::shell
