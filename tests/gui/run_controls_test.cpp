// The run buttons against a gateway that never answers: start, pause, stop, and ending the
// program from the exit confirmation in the middle of a run.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include "common/activity_log.h"
#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "shell/collection_page.h"
#include "shell/completion_window.h"
#include "shell/exit_confirm_window.h"
#include "shell/item_list_model.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"
#include "support/sandbox_process.h"
#include "support/scripted_http_server.h"
#include "support/temp_folder.h"

using namespace quill;

namespace {

// Counts the events of one type the widget receives.
class EventCounter : public QObject {
  public:
    EventCounter(QWidget* widget, QEvent::Type type, int& count)
        : widget_(widget), type_(type), count_(count) {
        widget_->installEventFilter(this);
    }
    ~EventCounter() override { widget_->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == type_;
        return false;
    }

  private:
    QWidget* widget_;
    QEvent::Type type_;
    int& count_;
};

}  // namespace

class RunControlsTest : public QObject {
    Q_OBJECT

  private:
    struct Buttons {
        bool start;
        bool pause;
        bool stop;
        bool operator==(const Buttons&) const = default;
    };
    static Buttons buttons(test::RunningProgram& running) {
        auto& w = running.program->mainWindow();
        return {test::child<QPushButton>(w, "startButton")->isEnabled(),
                test::child<QPushButton>(w, "pauseButton")->isEnabled(),
                test::child<QPushButton>(w, "stopButton")->isEnabled()};
    }
    static void press(test::RunningProgram& running, const char* name) {
        QTest::mouseClick(test::child<QPushButton>(running.program->mainWindow(), name),
                          Qt::LeftButton);
    }
    static QString pauseCaption(test::RunningProgram& running) {
        return test::child<QPushButton>(running.program->mainWindow(), "pauseButton")->text();
    }
    static void addRows(test::RunningProgram& running, int count) {
        for (int i = 1; i <= count; ++i) {
            running.program->itemList().append(
                {"item" + std::to_string(i), "", "", std::to_string(1000 + i)});
        }
        running.program->mainWindow().collectionPage()->model()->flushNow();  // rows in sight
    }

  private slots:
    void pauseThenStop() {
        test::ScriptedHttpServer gateway(test::silence());
        test::ProgramFolder folder;
        folder.pointAt(gateway.address());
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        addRows(running, 3);
        const std::string csv = running.program->outputTarget().csvPath;

        QCOMPARE(buttons(running), (Buttons{true, false, false}));
        QCOMPARE(pauseCaption(running), QStringLiteral("暂停"));
        // The run's state reaches the window through the session's events, a moment later.
        press(running, "startButton");
        QTRY_COMPARE(buttons(running), (Buttons{false, true, true}));
        QTRY_VERIFY(
            test::child<QWidget>(running.program->mainWindow(), "runProgress")->isVisible());

        auto* progress = test::child<QProgressBar>(running.program->mainWindow(), "runProgress");
        auto* paused = test::child<QLabel>(running.program->mainWindow(), "pausedLabel");
        QVERIFY(!paused->isVisible());
        press(running, "pauseButton");
        QTRY_COMPARE(pauseCaption(running), QStringLiteral("继续"));
        QCOMPARE(buttons(running), (Buttons{false, true, true}));
        // Paused shows beside the count and on it, not only in the button's caption.
        QVERIFY(paused->isVisible());
        QCOMPARE(paused->text(), QStringLiteral("已暂停"));
        QVERIFY(progress->text().startsWith(QStringLiteral("已暂停")));

        press(running, "stopButton");
        QTRY_COMPARE(buttons(running), (Buttons{true, false, false}));
        QVERIFY(!paused->isVisible());
        QCOMPARE(pauseCaption(running), QStringLiteral("暂停"));  // the stop let the hold go
        running.program->controller()->waitForWorkers();
        running.program->waitForRunEvents();
        QCoreApplication::processEvents();
        QVERIFY(!running.program->completionWindow().isVisible());
        QVERIFY(!test::fileExists(csv));
        // The stopped run's count stays in sight until the next start.
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->text(), QStringLiteral("已停止  0 / 3"));

        press(running, "pauseButton");  // disabled: nothing
        QCOMPARE(pauseCaption(running), QStringLiteral("暂停"));

        // The next run starts going, and its pause button pauses it.
        press(running, "startButton");
        QTRY_COMPARE(buttons(running), (Buttons{false, true, true}));
        QCOMPARE(pauseCaption(running), QStringLiteral("暂停"));
        press(running, "pauseButton");
        QTRY_COMPARE(pauseCaption(running), QStringLiteral("继续"));
        press(running, "stopButton");
    }

    // A run writes where it started and copies the rows it started with: the path and the
    // list's deleting, clearing and importing wait for its end; adding and exporting do not.
    void duringARunThePathAndTheRowsWaitForItsEnd() {
        test::ScriptedHttpServer gateway(test::silence());
        test::ProgramFolder folder;
        folder.pointAt(gateway.address());
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        addRows(running, 3);
        auto& w = running.program->mainWindow();
        test::child<QTableView>(w, "itemListView")->selectRow(0);  // "删除" needs a selected row
        auto* pathBox = test::child<QLineEdit>(w, "pathBox");
        const QString path = pathBox->text();
        const auto waiting = [&] {
            std::vector<bool> off;
            for (const char* name :
                 {"browseButton", "deleteButton", "clearButton", "importButton"}) {
                off.push_back(!test::child<QPushButton>(w, name)->isEnabled());
            }
            off.push_back(pathBox->isReadOnly());
            return off;
        };
        QCOMPARE(waiting(), std::vector<bool>(5, false));

        press(running, "startButton");
        QTRY_COMPARE(waiting(), std::vector<bool>(5, true));
        QVERIFY(test::child<QPushButton>(w, "exportButton")->isEnabled());
        QTest::keyClicks(pathBox, QStringLiteral("x"));
        QCOMPARE(pathBox->text(), path);
        // The list's own menu waits too, and the list itself refuses.
        const auto deleteAction = [&] {
            for (QAction* action : test::child<QMenu>(w, "listMenu")->actions()) {
                if (action->text() == QStringLiteral("删除选中宝贝")) {
                    return action;
                }
            }
            return static_cast<QAction*>(nullptr);
        };
        QVERIFY(deleteAction() && !deleteAction()->isEnabled());
        QVERIFY(!running.program->itemList().clear());

        press(running, "stopButton");
        QTRY_COMPARE(waiting(), std::vector<bool>(5, false));
        QVERIFY(deleteAction()->isEnabled());
        QVERIFY(running.program->itemList().clear());
    }

    void startNeedsRowsAPathAndNumbersInThePriceSettings() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        QCOMPARE(buttons(running), (Buttons{false, false, false}));  // no rows: nothing to start
        QVERIFY(running.desktop.messages.empty());

        addRows(running, 1);
        test::child<QLineEdit>(running.program->mainWindow(), "pathBox")->clear();
        press(running, "startButton");
        QCOMPARE(buttons(running), (Buttons{true, false, false}));
        QCOMPARE(running.desktop.messages.size(), 1u);
        QCOMPARE(running.desktop.messages[0].text, QStringLiteral("请检查保存的文件名是否正确！"));
        QCOMPARE(running.desktop.messages[0].caption, QStringLiteral("提示"));

        // A price percentage that is not a number is named before anything else is looked at.
        auto* adjustPrice = test::child<QCheckBox>(running.program->mainWindow(), "adjustPrice");
        auto* percent = test::child<QLineEdit>(running.program->mainWindow(), "pricePercent");
        QVERIFY(adjustPrice && percent);
        adjustPrice->click();
        percent->setText(QStringLiteral("abc"));
        press(running, "startButton");
        QCOMPARE(buttons(running), (Buttons{true, false, false}));
        QVERIFY(!running.program->controller()->running());
        QCOMPARE(running.desktop.messages.size(), 2u);
        QCOMPARE(running.desktop.messages[1].text,
                 QStringLiteral("“价格调整”的百分比必须是大于0、小于1000000的数字（现在是：abc）"));
    }

    void exitConfirmationEndsTheProgramEvenDuringARun() {
        test::ScriptedHttpServer gateway(test::silence());
        test::ProgramFolder folder;
        folder.pointAt(gateway.address());
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        addRows(running, 2);
        press(running, "startButton");

        shell::ExitConfirmWindow& confirm = running.program->exitConfirmWindow();
        test::clickEntry(*running.program, 7);
        QVERIFY(confirm.isVisible());
        QCOMPARE(test::child<QLabel>(confirm, "exitQuestion")->text(),
                 QStringLiteral("你是否确定退出程序！"));
        // The run going is named, with its progress, and what becomes of its work.
        auto* note = test::child<QLabel>(confirm, "exitRunNote");
        QVERIFY(note->isVisible());
        const QString csv = QString::fromStdString(running.program->outputTarget().csvPath);
        QVERIFY2(note->text().startsWith(QStringLiteral("正在采集到 ") +
                                         csv.mid(csv.lastIndexOf(QLatin1Char('/')) + 1) +
                                         QStringLiteral("（已完成 0/2 个宝贝）")),
                 qPrintable(note->text()));
        QVERIFY(note->text().contains(QStringLiteral("已采集的宝贝保存在采集记录中")));
        QVERIFY(note->geometry().bottom() < test::child<QPushButton>(confirm, "exitOkButton")->y());
        QVERIFY(
            confirm.rect().contains(test::child<QPushButton>(confirm, "exitOkButton")->geometry()));
        QTest::mouseClick(test::child<QPushButton>(confirm, "exitCancelButton"), Qt::LeftButton);
        QVERIFY(!confirm.isVisible());
        QCOMPARE(running.endRequests, 0);
        QVERIFY(running.program->controller()->running());  // the run goes on

        test::clickEntry(*running.program, 1);
        test::clickEntry(*running.program, 7);
        QVERIFY(confirm.isVisible());
        QCOMPARE(test::child<QPushButton>(confirm, "exitOkButton")->text(),
                 QStringLiteral("确 定"));
        QTest::mouseClick(test::child<QPushButton>(confirm, "exitOkButton"), Qt::LeftButton);
        QCOMPARE(running.endRequests, 1);
    }

    // Three items copied, one failed, two whose calls never answer: the stopped bar and the
    // log's stop line give one count, failures included, and the log says how many are kept.
    void afterAStopTheBarAndTheLogGiveOneCount() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::SandboxProcess sandbox({"--write-home", folder.path()});
        QVERIFY(sandbox.setFaults("stall_items=41000000004,41000000005&stall_seconds=120"));
        ActivityLogRecorder lines;  // outlives the program, whose workers append to it
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        running.program->activityLog().addListener(&lines);
        test::addSandboxItems(running, sandbox.itemHost(), 1, 5);
        running.program->itemList().append({"gone", "1.00", "", "49999999999"});
        press(running, "startButton");
        const auto ended = [&lines] {
            int count = 0;
            for (const std::string& line : lines.lines()) {
                count += line.find("下载完成！"_gbk) != std::string::npos;
            }
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(ended(), 4, 60000);
        press(running, "stopButton");
        QTRY_VERIFY(!running.program->controller()->running());
        running.program->waitForRunEvents();
        QCoreApplication::processEvents();
        auto* progress = test::child<QProgressBar>(running.program->mainWindow(), "runProgress");
        QCOMPARE(progress->text(), QStringLiteral("已停止  4 / 6"));
        const QString said = QString::fromStdString(gbkToUtf8(lines.text()));
        QVERIFY2(said.contains(QStringLiteral(
                     "已停止：已完成 4/6 个宝贝，已采集的 3 个宝贝保存在采集记录中")),
                 qPrintable(said));
    }

    // The count moving on is painted with the window's next frame, not at once by the bar in a
    // frame of its own each time (which kept the seller's clicks waiting in a long run).
    void theCountMovesOnInTheNextFrame() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();
        auto* progress = test::child<QProgressBar>(window, "runProgress");
        int paints = 0;
        EventCounter counted(progress, QEvent::Paint, paints);
        window.showRunProgress(1, 100);
        QTRY_VERIFY(paints > 0);
        const int before = paints;
        window.showRunProgress(50, 100);                                 // held for the next tick
        window.showRunState(RunStateChanged{RunState::Running, false});  // which comes now
        QCOMPARE(progress->value(), 50);
        QCOMPARE(paints, before);
        QTRY_VERIFY(paints > before);
        QCOMPARE(progress->text(), QStringLiteral("50 / 100"));
    }
};

QTEST_MAIN(RunControlsTest)
#include "run_controls_test.moc"
