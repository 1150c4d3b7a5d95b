// "同步价格库存" against the sandbox marketplace: a copied file synced from the path box, with
// the run's buttons, a stop that leaves the file as it was, and the counts at the end.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "shell/collection_page.h"
#include "shell/completion_window.h"
#include "shell/main_window.h"
#include "shell/sync_completion_window.h"
#include "shell/sync_controls.h"
#include "support/program_fixture.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/sandbox_program.h"
#include "support/temp_folder.h"

using namespace quill;

// Runs one scenario in which each stage needs the one before: a copy of three items produces the
// CSV, a first sync is paused and stopped, and a second runs to its end. Stalling item 3 holds a
// run midway, which gives the test time to check the buttons.
class SyncWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void syncsTheCopiedFileInThePathBox() {
        test::SandboxProgram marketplace;
        test::SandboxProcess& sandbox = marketplace.sandbox;
        test::RunningProgram& running = marketplace.running;
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();
        test::clickEntry(*running.program, 4);
        const auto button = [&](const char* name) {
            return test::child<QPushButton>(window, name);
        };
        auto* start = button("startButton");
        auto* sync = button("syncButton");
        auto* pause = button("pauseButton");
        auto* stop = button("stopButton");
        test::addSandboxItems(running, sandbox.itemHost(), 1, 3);

        // No sync while a copy goes.
        QVERIFY(sync->isEnabled());
        QVERIFY(sandbox.setFaults("stall_items=" + test::catalogueId(3)));
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY(pause->isEnabled());
        QVERIFY(!sync->isEnabled());
        QVERIFY(sandbox.setFaults("stall_items="));
        // Allows 60 seconds, since the whole copy has to finish, where the plain QTRY macros give
        // up after 5.
        QTRY_VERIFY_WITH_TIMEOUT(running.program->completionWindow().isVisible(), 60000);
        QTRY_VERIFY(sync->isEnabled());
        // The workers have to be done before the file is read, because these bytes are the
        // baseline for both later comparisons.
        running.program->controller()->waitForWorkers();
        const std::string csv = running.program->outputTarget().csvPath;
        const std::string copied = test::readFile(csv);

        // No copy while a sync goes; a stop leaves the file as it was.
        QVERIFY(sandbox.setFaults("stall_items=" + test::catalogueId(3) +
                                  "&item_price=" + test::catalogueId(1) + ":999.5"));
        QTest::mouseClick(sync, Qt::LeftButton);
        QTRY_VERIFY(pause->isEnabled());
        QVERIFY(!start->isEnabled());
        QVERIFY(!sync->isEnabled());
        QVERIFY(test::child<QLineEdit>(window, "pathBox")->isReadOnly());
        QTest::mouseClick(pause, Qt::LeftButton);
        // The pause button's changed label shows that the pause has taken hold, so the stop is
        // tried on a paused run.
        QTRY_COMPARE(pause->text(), QStringLiteral("继续"));
        QTest::mouseClick(stop, Qt::LeftButton);
        QTRY_VERIFY(start->isEnabled());
        QVERIFY(sync->isEnabled());
        QVERIFY(!pause->isEnabled());
        QCOMPARE(test::readFile(csv), copied);

        // The next sync goes to its end: one price changed, the other two as they were.
        QVERIFY(sandbox.setFaults("stall_items="));
        QTest::mouseClick(sync, Qt::LeftButton);
        shell::SyncCompletionWindow& done = running.program->syncControls().completionWindow();
        QTRY_VERIFY_WITH_TIMEOUT(done.isVisible(), 60000);
        QCOMPARE(done.windowTitle(), QStringLiteral("同步完成！"));
        // The counts add up to the three items: item 1 changed its price, and items 2 and 3 are
        // unchanged.
        QCOMPARE(test::child<QLabel>(done, "syncCounts")->text(),
                 QStringLiteral("改价 1，改库存 0，下架 0\n规格变化 0，失败 0，未变 2"));
        QTRY_VERIFY(start->isEnabled());
        QVERIFY(test::readFile(csv) != copied);
        // Drops the 4 characters of ".csv" before adding the new ending, so items.csv gives
        // items.sync.csv.
        const std::string report = csv.substr(0, csv.size() - 4) + ".sync.csv";
        QVERIFY(test::fileExists(report));
        QTest::mouseClick(test::child<QPushButton>(done, "openReportButton"), Qt::LeftButton);
        QVERIFY(!running.desktop.opened.empty());
        QCOMPARE(running.desktop.opened.back(),
                 QUrl::fromLocalFile(QString::fromStdString(report)));
        // Checked last, so it covers the copy, the stopped sync and the finished one: none of them
        // may raise a message box.
        QVERIFY(running.desktop.messages.empty());
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SyncWindowTest)
#include "sync_window_test.moc"
