/*
 * Builds the windows around one session, wires their signals together and leads the program
 * through start-up, adding to the list and starting a run. Slow work goes to the session's tasks
 * while an event loop keeps the windows painting, and results come back as queued calls or through
 * bridge_. start() opens the session first, then fills the windows and shows the main one. A run
 * start passes through startCollecting, which puts questions until the session is ready or
 * refuses, then launches.
 */
#include "shell/program.h"

#include <malloc.h>

#include <filesystem>

#include <QApplication>
#include <QEventLoop>
#include <QTextBrowser>

#include "common/native_path.h"
#include "common/time_text.h"
#include "engine/unfinished_run.h"
#include "shell/banner_strip.h"
#include "shell/collection_page.h"
#include "shell/colour_sliders.h"
#include "shell/completion_window.h"
#include "shell/desktop.h"
#include "shell/exit_confirm_window.h"
#include "shell/header_bar.h"
#include "shell/help_page.h"
#include "shell/main_window.h"
#include "shell/output_packer.h"
#include "shell/qt_text.h"
#include "shell/qt_translations.h"
#include "shell/settings_page.h"
#include "shell/splash_window.h"
#include "shell/start_page.h"
#include "shell/sync_controls.h"
#include "shell/tray_icon.h"
#include "shell/while_painting.h"
#include "texts/journal_texts.h"
#include "texts/user_texts.h"
#include "web/address_parts.h"

namespace quill::shell {
namespace {

constexpr int kTrimIntervalMs = 3000;
constexpr int kSplashLingerMs = 300;
constexpr int kMainWindowHeight = 618;
constexpr int kHelpViewHeight = 440;

// Waits in a nested event loop instead of sleeping, so windows keep painting and other events are
// still handled meanwhile.
void lingerFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

Program::Program(std::string programFolder, Desktop& desktop, std::function<void()> endProgram)
    : desktop_(desktop),
      endProgram_(std::move(endProgram)),
      session_(std::move(programFolder)),
      pageLoader_(session_.tasks()) {
    auto* settings =
        new SettingsPage(session_.options(), desktop_, [this] { return session_.saveOptions(); });
    sliders_ = new ColourSliders(settings);
    settings->addBelowFrame(sliders_);
    window_ = std::make_unique<MainWindow>(new StartPage, new CollectionPage(session_, desktop_),
                                           settings, new HelpPage);
    // These windows have to exist before connectWindows(), which dereferences window_, exit_ and
    // completion_; sync_ in turn is given the finished main window.
    exit_ = std::make_unique<ExitConfirmWindow>([this] { leave(); });
    completion_ = std::make_unique<CompletionWindow>();
    sync_ = std::make_unique<SyncControls>(session_, desktop_, *window_);
    connectWindows();
}

Program::~Program() {
    // Before any window goes: tasks post to them until they are joined.
    session_.close();
}

void Program::connectWindows() {
    CollectionPage* page = window_->collectionPage();
    connect(page, &CollectionPage::addRequested, this, &Program::addToList);
    connect(page, &CollectionPage::startRequested, this, &Program::startCollecting);
    connect(page, &CollectionPage::pauseRequested, this, [this] {
        if (CollectionController* controller = session_.controller()) {
            controller->pauseOrResume();
        }
    });
    // One button serves two kinds of work. A running run is stopped first and adding is left
    // alone; only with no run going does the click stop the adding.
    connect(page, &CollectionPage::stopRequested, this, [this] {
        CollectionController* controller = session_.controller();
        if (controller && controller->running()) {
            (void)controller->stopRun();
        } else {
            session_.stopAdding();
        }
    });
    connect(&bridge_, &RunBridge::stateChanged, page, [this, page](RunStateChanged change) {
        page->showRunState(change);
        window_->showRunState(change);
    });
    connect(&bridge_, &RunBridge::progress, window_.get(), &MainWindow::showRunProgress);
    connect(&bridge_, &RunBridge::progress, this, [this](int done, int total) {
        runDone_ = done;
        runTotal_ = total;
    });
    // "打包" takes what the last run wrote.
    auto* packer = new OutputPacker(session_.tasks(), desktop_, this);
    // The flag is read when the button is clicked, not when the connection is made, so it reflects
    // the latest run started.
    connect(page, &CollectionPage::packRequested, packer, [this, packer](const std::string& csv) {
        packer->pack(csv, runReferencesThisComputer_);
    });
    connect(&bridge_, &RunBridge::csvOutcome, page, [page](const CsvOutcome& outcome) {
        if (outcome.written) {
            page->setPackable(outcome.path);
        }
    });
    connect(&bridge_, &RunBridge::completed, completion_.get(), &CompletionWindow::showCompletion);
    connect(&bridge_, &RunBridge::csvOutcome, completion_.get(), &CompletionWindow::showCsvOutcome);
    connect(completion_.get(), &CompletionWindow::openFolderRequested, this,
            [this](const QString& folder) {
                if (!desktop_.openExternally(QUrl::fromLocalFile(folder))) {
                    desktop_.messageToCopy(notOpenedText(OpenTarget::Folder, toGbk(folder)));
                }
            });
    connect(&bridge_, &RunBridge::problem, this, &Program::showRunProblem);

    connect(window_.get(), &MainWindow::exitConfirmationRequested, this, &Program::confirmExit);
    connect(window_.get(), &MainWindow::hiddenInTray, this, [this] {
        // Told once in the life of the program; later closings hide the window without a notice.
        if (tray_ && !toldHiddenInTray_) {
            toldHiddenInTray_ = true;
            tray_->notice(fromGbk(userText(Notice::HiddenInTray).text));
        }
    });
    connect(exit_.get(), &QDialog::rejected, window_.get(), &MainWindow::keepShowingPage);
    connect(window_->startPage(), &StartPage::instructionsRequested, this,
            &Program::showInstructions);
    connect(sliders_, &ColourSliders::adjusted, this, [this](const SkinAdjustment& adjustment) {
        // The header bar and banner paint their own colours: they follow the sheet's.
        skin_.apply(adjustment);
        // drawn() is read after apply(), so both widgets get the colours of this adjustment and
        // not the previous one.
        window_->headerBar()->setAdjustment(skin_.drawn());
        window_->bannerStrip()->setAdjustment(skin_.drawn());
    });
    // malloc_trim(0) hands free heap memory back to the system; the timer starts only at the end
    // of a successful start().
    connect(&trimTimer_, &QTimer::timeout, this, [] { malloc_trim(0); });
}

void Program::addToList(const QString& addressBoxText) {
    CollectionController* controller = session_.controller();
    // One log line per run, however many additions follow; showRunStarting() resets the flag for
    // the next run.
    if (controller && controller->running() && !toldRowsWaitForNextRun_) {
        toldRowsWaitForNextRun_ = true;
        session_.log().append(timeText() + userText(Notice::RowsWaitForNextRun).text + "\r\n");
    }
    // Both callbacks only post to this object's thread. Even an intake that finishes at once is
    // therefore handled after the lines below have set the busy state and raised intakesGoing_;
    // handled earlier, the count would fall to -1 and the busy state would be switched on after
    // its end.
    const bool started = session_.addToList(
        toGbk(addressBoxText), window_->intakeMode(),
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { showIntakeBusy(false); }, Qt::QueuedConnection);
        },
        [this](const IntakeEnd& end) {
            QMetaObject::invokeMethod(
                this, [this, end] { intakeEnded(end); }, Qt::QueuedConnection);
        });
    if (started) {
        showIntakeBusy(true);
        ++intakesGoing_;
        window_->collectionPage()->setAdding(true);
    }
}

void Program::intakeEnded(const IntakeEnd& end) {
    // Several intakes may overlap: with two going, the first end takes the count from 2 to 1 and
    // the page keeps its adding state until the second brings it to 0.
    if (--intakesGoing_ == 0) {
        window_->collectionPage()->setAdding(false);
    }
    // At most one message is given. A proxy problem goes before the short-list notice, and an
    // intake that was stopped gets no such notice, since a short list is then expected.
    if (end.proxy) {
        desktop_.message(userText(*end.proxy));  // the list is not short: nothing was read
    } else if (end.mayBeShort() && !end.stopped) {
        desktop_.message(userText(Notice::ListMayBeShort));
    }
}

void Program::showIntakeBusy(bool busy) {
    window_->collectionPage()->setIntakeBusy(busy);
    window_->showIntakeBusy(busy);
}

OpenOutcome Program::openWhilePainting() {
    // The credentials may come from the vendor server: the splash keeps painting meanwhile.
    OpenOutcome outcome;
    QEventLoop loop;
    // The task writes to `outcome` and `loop` by reference, so neither may go before it has ended.
    // quit() is queued because a direct call made before exec() would be lost, leaving the loop
    // waiting forever.
    const bool started = session_.tasks().start(TaskKind::PageFetch, [&](std::stop_token) {
        outcome = session_.open(bridge_);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Without a task nobody would post quit(), so the loop is entered only when one started.
    // waitFor() then covers the short stretch between the posting of quit() and the task's real
    // end.
    if (started) {
        loop.exec();
        session_.tasks().waitFor(TaskKind::PageFetch);
    }
    return outcome;
}

bool Program::start() {
    // Otherwise Qt could end the program when the splash closes or the main window is hidden, as
    // both can leave no window open.
    QApplication::setQuitOnLastWindowClosed(false);
    (void)installQtTranslations();  // without them Qt's dialogs speak English, nothing fails
    skin_.apply(kStartUpAdjustment);

    splash_ = std::make_unique<SplashWindow>();
    emit splashCreated(splash_.get());
    splash_->show();
    splash_->setStatus(QStringLiteral("正在连接服务器--"));
    // No event loop runs yet at this point, so the splash's pending paint events are handled by
    // hand.
    QCoreApplication::processEvents();
    splash_->setProgress(25);
    window_->hide();
    splash_->setProgress(35);
    splash_->setProgress(50);
    window_->helpPage()->setViewHeight(kHelpViewHeight);
    splash_->setStatus(QStringLiteral("正在加载软件功能模块--"));
    splash_->setStatus(QStringLiteral("正在加载预定信息--"));
    splash_->setProgress(65);

    OpenOutcome opened = openWhilePainting();
    // Offered only when nothing could be read and a proxy was in use. Answer 0 switches to direct
    // connections and opens once more; any other answer ends the start. A second failure falls
    // through to the check below and is not asked about again.
    if (opened.status != OpenStatus::Ready && opened.nothingRead && !opened.proxy.empty()) {
        // A proxy that is down would keep the program, and with it the setting, out of reach.
        const std::string source = withoutPassword(opened.credentialSource);
        if (desktop_.choose(directStartQuestion(source, opened.proxy, opened.transfer)) != 0) {
            splash_.reset();
            return false;
        }
        // A setting that could not be saved is reported but does not stop the start; the second
        // attempt is made all the same.
        if (const std::optional<Problem> unsaved = session_.useDirectConnections()) {
            desktop_.message(userText(*unsaved));
        }
        opened = openWhilePainting();
    }
    if (opened.status != OpenStatus::Ready) {
        splash_->setStatus(fromGbk(userText(Problem{ProblemCode::NoCredentials, {}}).text));
        // The seller can only mend what is named: the server, the file or the keys in it.
        desktop_.message(noCredentialsText(withoutPassword(opened.credentialSource),
                                           opened.nothingRead, opened.incompleteKeys,
                                           opened.transfer));
        splash_.reset();
        return false;
    }
    window_->collectionPage()->showOutputPath();
    window_->resize(window_->width(), kMainWindowHeight);
    splash_->setProgress(85);

    window_->buildHeaderBar();
    // Goes before showOptions(), so the settings page already shows the default percentage.
    showFirstStartDefaults();
    window_->settingsPage()->showOptions();
    if (TrayIcon::available()) {
        installTray();
    }
    // Full only once everything it named has loaded.
    splash_->setStatus(QStringLiteral("加载完成--"));
    splash_->setProgress(100);
    lingerFor(kSplashLingerMs);
    splash_.reset();

    window_->show();
    trimTimer_.start(kTrimIntervalMs);
    loadWebPages();
    emit started();
    // Yesterday's stopped run is offered before the seller starts anew.
    QTimer::singleShot(0, this, [this] { (void)offerUnfinishedRun(); });
    return true;
}

bool Program::offerUnfinishedRun() {
    const std::optional<UnfinishedRun> unfinished = session_.unfinishedRun();
    // insert().second is false for a path offered before, so each file is asked about once in the
    // life of the program, even when declined: a file turned down at start-up is not offered again
    // by startCollecting().
    if (!unfinished || !offeredUnfinished_.insert(unfinished->csvPath).second) {
        return false;
    }
    if (desktop_.choose(
            unfinishedRunQuestion(unfinished->csvPath, unfinished->done, unfinished->total)) != 0) {
        return false;
    }
    // The output target moves to the unfinished file before the page shows it. Remembering the
    // path lets a later startCollecting() recognise the choice, as this method will then return
    // false for it.
    session_.setOutputTarget(OutputTarget::fromPath(unfinished->csvPath));
    window_->collectionPage()->showOutputPath();
    chosenUnfinished_ = unfinished->csvPath;
    session_.log().append(timeText() + unfinishedRunChosenText(unfinished->csvPath).text + "\r\n");
    return true;
}

void Program::showFirstStartDefaults() {
    // With no options.ini yet an empty percentage box would let "价格调整" be ticked with no
    // number behind it; 100 is the percentage that changes no price.
    std::error_code error;
    // The error_code overload reports a failed check through `error` instead of throwing, and
    // returns false then.
    if (!std::filesystem::exists(nativePath(session_.optionsFilePath()), error)) {
        session_.options().update([](OptionsValues& v) { v.pricePercent = "100"; });
    }
}

void Program::startCollecting() {
    CollectionController* controller = session_.controller();
    if (!controller || controller->running() || session_.itemList().size() == 0) {
        return;  // nothing to copy, nothing to check
    }
    // Runs before anything compares or plans with the output path, so a path only typed so far is
    // completed first; a problem with it ends the start.
    if (const auto problem = window_->collectionPage()->completeTypedPath()) {
        desktop_.message(userText(*problem));
        return;
    }
    // Work left unfinished elsewhere: the seller may mean to continue it. Once chosen it is
    // not asked about again.
    const bool continuing =
        offerUnfinishedRun() ||
        (!chosenUnfinished_.empty() && chosenUnfinished_ == session_.outputTarget().csvPath);
    // Planning digests the whole list (a tenth of a second for 100,000 rows) and reads the
    // journal; an answer may plan again, into a new file.
    StartAnswers given;
    // True when the unfinished file was chosen just now, or earlier with the output path still the
    // same. If the seller has picked another file since, the paths differ and the start counts as
    // a new one.
    given.journalChosen = continuing;
    StartStep step;
    runWhilePainting(session_.tasks(), [&] { step = session_.startCollecting(given); });
    // Each answer replaces `step`, which may hold a further question, a refusal or a ready run;
    // the loop goes on while it is a question.
    while (const auto* question = std::get_if<StartQuestion>(&step)) {
        const int choice = desktop_.choose(startQuestionText(*question));
        // A closed dialog or an index beyond the answers abandons the start, and dropStart() tells
        // the session so.
        if (choice < 0 || choice >= static_cast<int>(question->answers.size())) {
            session_.dropStart();
            return;
        }
        // Copied out because `question` points into `step`, which the next line overwrites.
        const StartAnswer answer = question->answers[static_cast<std::size_t>(choice)];
        runWhilePainting(session_.tasks(), [&] { step = session_.answerStart(answer); });
        if (answer == StartAnswer::NewFile) {
            window_->collectionPage()->showOutputPath();
        } else if (answer == StartAnswer::ChooseFile) {
            window_->collectionPage()->browseForOutput();
        }
    }
    if (const auto* refused = std::get_if<StartRefusal>(&step)) {
        desktop_.message(userText(refused->problem));
    } else if (const auto* ready = std::get_if<RunReady>(&step)) {
        // `ready` also points into `step`, so its values are used before launchRun() replaces it.
        showRunStarting(*ready);
        // It may compact the journal.
        runWhilePainting(session_.tasks(), [&] { step = session_.launchRun(); });
        // The count is already on show by now, so a launch that fails has to take it down again.
        if (const auto* refused = std::get_if<StartRefusal>(&step)) {
            window_->hideRunProgress();
            desktop_.message(userText(refused->problem));
        } else if (!controller->running()) {
            window_->hideRunProgress();  // the list was emptied meanwhile
        }
    }
}

// Clears what belonged to the last run and records the new one. Hiding the bar first also resets
// its "已停止" format and makes showRunProgress() show 0 at once instead of holding it for a tick.
// The chosen unfinished file is forgotten here, so that choice serves a single run.
void Program::showRunStarting(const RunReady& ready) {
    toldRowsWaitForNextRun_ = false;
    chosenUnfinished_.clear();
    // Shown first: a continued run reports the journal's count as it starts. The last
    // run's stopped count goes.
    window_->hideRunProgress();
    window_->showRunProgress(0, ready.total);
    runCsv_ = ready.csvPath;
    // The run's references are fixed at its start: the package's advice follows them.
    runReferencesThisComputer_ = ready.referencesThisComputer;
    runDone_ = 0;
    runTotal_ = ready.total;
}

}  // namespace quill::shell
