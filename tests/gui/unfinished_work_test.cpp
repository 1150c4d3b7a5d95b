// A seller's work across program starts: a run stopped today is offered by name when the
// program starts again, and continuing it ends in one whole CSV file; the completion window
// names the file and opens its folder; a file the program named itself is never replaced,
// a new run can take a file of its own.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>

#include "common/gbk_text.h"
#include "engine/run_journal.h"
#include "shell/completion_window.h"
#include "shell/main_window.h"
#include "support/csv_reader.h"
#include "support/program_fixture.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

using namespace quill;

class UnfinishedWorkTest : public QObject {
    Q_OBJECT

  private:
    static void press(test::RunningProgram& running, const char* name) {
        QTest::mouseClick(test::child<QPushButton>(running.program->mainWindow(), name),
                          Qt::LeftButton);
    }
    static QString pathShown(test::RunningProgram& running) {
        return test::child<QLineEdit>(running.program->mainWindow(), "pathBox")->text();
    }
    static bool runToCompletion(test::RunningProgram& running) {
        press(running, "startButton");
        if (!QTest::qWaitFor([&] { return running.program->completionWindow().isVisible(); },
                             60000)) {
            return false;
        }
        running.program->controller()->waitForWorkers();
        // The file's line comes once it is written.
        return QTest::qWaitFor(
            [&] {
                return test::child<QLabel>(running.program->completionWindow(), "completionCsv")
                    ->text()
                    .startsWith(QStringLiteral("已保存到"));
            },
            10000);
    }

  private slots:
    void aStoppedRunIsOfferedAfterARestartAndEndsWhole() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::SandboxProcess sandbox({"--write-home", folder.path()});
        std::string csv;
        {
            test::RunningProgram today(folder);
            QVERIFY(today.program->start());
            test::addSandboxItems(today, sandbox.itemHost(), 1, 6);
            csv = today.program->outputTarget().csvPath;
            QVERIFY(sandbox.setFaults("latency_ms=150"));
            press(today, "startButton");
            QTRY_VERIFY_WITH_TIMEOUT(
                test::readFile(journalPath(csv)).find("\nrow ") != std::string::npos, 30000);
            press(today, "stopButton");
            today.program->controller()->waitForWorkers();
            QVERIFY(sandbox.setFaults("latency_ms=0"));
        }
        const std::optional<JournalSummary> kept = summarizeJournal(journalPath(csv));
        QVERIFY(kept && kept->rows > 0);

        // Tomorrow: a new default name, and yesterday's work offered by its file's name.
        test::RunningProgram tomorrow(folder);
        tomorrow.desktop.choiceAnswers.push_back(0);
        QVERIFY(tomorrow.program->start());
        QTRY_COMPARE(tomorrow.desktop.questions.size(), std::size_t{1});
        const QString name = QString::fromStdString(std::filesystem::path(csv).filename());
        QCOMPARE(tomorrow.desktop.questions[0].text,
                 QStringLiteral("上次未完成的采集：%1（已完成 %2/6 个宝贝），是否继续？")
                     .arg(name)
                     .arg(kept->rows));
        QCOMPARE(pathShown(tomorrow), QString::fromStdString(csv));

        // The same items, walked again in another order: continued without another question.
        test::addSandboxItems(tomorrow, sandbox.itemHost(), 4, 6);
        test::addSandboxItems(tomorrow, sandbox.itemHost(), 1, 3);
        QVERIFY(runToCompletion(tomorrow));
        QCOMPARE(tomorrow.desktop.questions.size(), std::size_t{1});
        QCOMPARE(test::readCsv(test::readFile(csv)).size(), std::size_t{3 + 6});
        QVERIFY(!test::fileExists(journalPath(csv)));

        // The completion window names the file and opens its folder.
        auto& done = tomorrow.program->completionWindow();
        QCOMPARE(test::child<QLabel>(done, "completionCsv")->text(),
                 QStringLiteral("已保存到 ") + name);
        QTest::mouseClick(test::child<QPushButton>(done, "openFolderButton"), Qt::LeftButton);
        QCOMPARE(tomorrow.desktop.opened.back(),
                 QUrl::fromLocalFile(QString::fromStdString(folder.path() + "/")));
        // Nothing opens folders here: the seller copies the folder's path out of the message.
        tomorrow.desktop.openSucceeds = false;
        const std::size_t shown = tomorrow.desktop.messages.size();
        QTest::mouseClick(test::child<QPushButton>(done, "openFolderButton"), Qt::LeftButton);
        QCOMPARE(tomorrow.desktop.messages.size(), shown + 1);
        QVERIFY(tomorrow.desktop.messages.back().text.endsWith(
            QString::fromStdString(folder.path() + "/")));
        QVERIFY(tomorrow.desktop.messages.back().selectable);
    }

    void aFileTheProgramNamedIsNeverReplaced() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::SandboxProcess sandbox({"--write-home", folder.path()});
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        test::addSandboxItems(running, sandbox.itemHost(), 1, 3);
        const std::string first = running.program->outputTarget().csvPath;
        QVERIFY(runToCompletion(running));
        const std::string firstFile = test::readFile(first);
        running.program->completionWindow().hide();

        // Another list into the name the program made: asked, and "存为新文件" keeps it.
        QVERIFY(running.program->itemList().clear());
        test::addSandboxItems(running, sandbox.itemHost(), 7, 8);
        running.desktop.choiceAnswers.push_back(1);
        QVERIFY(runToCompletion(running));
        QCOMPARE(running.desktop.questions.size(), std::size_t{1});
        QVERIFY(running.desktop.questions[0].text.startsWith(
            QStringLiteral("这个CSV文件里已经有宝贝")));
        const std::string second = running.program->outputTarget().csvPath;
        QVERIFY(second != first);
        QCOMPARE(pathShown(running), QString::fromStdString(second));
        QCOMPARE(test::readFile(first), firstFile);
        QCOMPARE(test::readCsv(test::readFile(second)).size(), std::size_t{3 + 2});
    }
};

QTEST_MAIN(UnfinishedWorkTest)
#include "unfinished_work_test.moc"
