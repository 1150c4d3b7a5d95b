// "开始采集" over a file that a stopped run left unfinished: the user is asked whether to
// continue, restart or cancel; a journal of other items is only ever discarded after asking.

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/gbk_text.h"
#include "engine/run_journal.h"
#include "shell/completion_window.h"
#include "shell/main_window.h"
#include "support/catalogue_items.h"
#include "support/csv_reader.h"
#include "support/program_fixture.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

using namespace quill;

class ResumeQuestionTest : public QObject {
    Q_OBJECT

  private:
    static int journalRows(const std::string& csv) {
        const std::string text = test::readFile(journalPath(csv));
        int rows = 0;
        for (std::size_t at = 0; (at = text.find("\nrow ", at)) != std::string::npos; ++at) {
            rows += text.find('\n', at + 1) != std::string::npos;
        }
        return rows;
    }
    int linesContaining(test::RunningProgram&, const char* utf8) const {
        int n = 0;
        for (const std::string& line : log_.lines()) {
            n += gbkToUtf8(line).find(utf8) != std::string::npos;
        }
        return n;
    }
    static void press(test::RunningProgram& running, const char* name) {
        QTest::mouseClick(test::child<QPushButton>(running.program->mainWindow(), name),
                          Qt::LeftButton);
    }
    // Starts a slow run and stops it once the journal holds a row.
    static void startAndStopWithRows(test::RunningProgram& running,
                                     const test::SandboxProcess& sandbox, const std::string& csv) {
        QVERIFY(sandbox.setFaults("latency_ms=150"));
        press(running, "startButton");
        QTRY_VERIFY_WITH_TIMEOUT(journalRows(csv) >= 1, 30000);
        press(running, "stopButton");
        running.program->controller()->waitForWorkers();
        QVERIFY(sandbox.setFaults("latency_ms=0"));
        // "开始采集" comes back once the stop has reached the window.
        QTRY_VERIFY(
            test::child<QPushButton>(running.program->mainWindow(), "startButton")->isEnabled());
    }

    ActivityLogRecorder log_;

  private slots:
    void continueRestartOrCancel() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::SandboxProcess sandbox({"--write-home", folder.path()});
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        running.program->activityLog().addListener(&log_);
        test::addSandboxItems(running, sandbox.itemHost(), 1, 6);
        // A name the seller chose: such a file may be replaced when the seller says so.
        test::child<QLineEdit>(running.program->mainWindow(), "pathBox")
            ->setText(QString::fromStdString(folder.path() + "/shop.csv"));
        const std::string csv = running.program->outputTarget().csvPath;
        auto& desktop = running.desktop;

        startAndStopWithRows(running, sandbox, csv);
        const int kept = journalRows(csv);
        const std::string journal = test::readFile(journalPath(csv));

        // Cancelled: no run, the journal as it was.
        press(running, "startButton");
        QCOMPARE(desktop.questions.size(), std::size_t{1});
        QCOMPARE(desktop.questions[0].text,
                 QStringLiteral("上次采集未完成（已完成 %1/6 个宝贝），是否继续？").arg(kept));
        QVERIFY(
            test::child<QPushButton>(running.program->mainWindow(), "startButton")->isEnabled());
        QCOMPARE(test::readFile(journalPath(csv)), journal);

        // Continued: the journal's rows open the file, the rest follows; the progress bar
        // starts at the journal's count.
        desktop.choiceAnswers.push_back(0);
        QVERIFY(sandbox.setFaults("latency_ms=300"));
        press(running, "startButton");
        auto* progress = test::child<QProgressBar>(running.program->mainWindow(), "runProgress");
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->maximum(), 6);
        QTRY_COMPARE(progress->value(), kept);  // the journal's count comes with the run's events
        QVERIFY(sandbox.setFaults("latency_ms=0"));
        QTRY_VERIFY_WITH_TIMEOUT(running.program->completionWindow().isVisible(), 60000);
        running.program->controller()->waitForWorkers();
        QCOMPARE(
            linesContaining(
                running, ("继续上次未完成的采集：已完成 " + std::to_string(kept) + "/6").c_str()),
            1);
        QCOMPARE(test::readCsv(test::readFile(csv)).size(), std::size_t{3 + 6});
        QVERIFY(!test::fileExists(journalPath(csv)));
        running.program->completionWindow().hide();

        // The file holds rows now: each start asks whether to add to it or replace it.
        const std::size_t before = desktop.questions.size();
        press(running, "startButton");
        QCOMPARE(desktop.questions.size(), before + 1);
        QVERIFY(
            desktop.questions.back().text.startsWith(QStringLiteral("这个CSV文件里已经有宝贝")));
        QCOMPARE(test::readCsv(test::readFile(csv)).size(), std::size_t{3 + 6});
        // Added to: the items already in it get their new rows, each item once.
        desktop.choiceAnswers.push_back(0);
        press(running, "startButton");
        QTRY_VERIFY_WITH_TIMEOUT(running.program->completionWindow().isVisible(), 60000);
        running.program->controller()->waitForWorkers();
        QCOMPARE(test::readCsv(test::readFile(csv)).size(), std::size_t{3 + 6});
        running.program->completionWindow().hide();

        // Restarted: everything copied anew (the file replaced).
        desktop.choiceAnswers.push_back(1);
        startAndStopWithRows(running, sandbox, csv);
        desktop.choiceAnswers.push_back(1);
        desktop.choiceAnswers.push_back(1);
        const int continuedBefore = linesContaining(running, "继续上次未完成的采集");
        press(running, "startButton");
        QTRY_VERIFY_WITH_TIMEOUT(running.program->completionWindow().isVisible(), 60000);
        running.program->controller()->waitForWorkers();
        QCOMPARE(linesContaining(running, "继续上次未完成的采集"), continuedBefore);
        QCOMPARE(test::readCsv(test::readFile(csv)).size(), std::size_t{3 + 6});
        running.program->completionWindow().hide();

        // A list of other items: asked before the journal is discarded; only "重新开始"
        // discards it.
        std::filesystem::remove(csv);
        startAndStopWithRows(running, sandbox, csv);
        QVERIFY(running.program->itemList().clear());
        test::addSandboxItems(running, sandbox.itemHost(), 11, 17);
        const std::string otherJournal = test::readFile(journalPath(csv));
        const std::size_t asked = desktop.questions.size();
        press(running, "startButton");
        QCOMPARE(desktop.questions.size(), asked + 1);
        QVERIFY(desktop.questions.back().text.contains(QStringLiteral("另一个宝贝列表")));
        QCOMPARE(test::readFile(journalPath(csv)), otherJournal);
        desktop.choiceAnswers.push_back(0);
        press(running, "startButton");
        QTRY_VERIFY_WITH_TIMEOUT(running.program->completionWindow().isVisible(), 60000);
        running.program->controller()->waitForWorkers();
        QCOMPARE(test::readCsv(test::readFile(csv)).size(), std::size_t{3 + 7});
        QVERIFY(desktop.messages.empty());
        running.program->activityLog().removeListener(&log_);
    }

    // A run stopped at 200 %, then the adjustment turned off: asked with the change named;
    // "改回原来的设置并继续" finishes it at 200 % for this run alone, the page keeps its choice.
    void changedSettingsAreNamedAndSetBackForTheRun() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::SandboxProcess sandbox({"--write-home", folder.path()});
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        test::addSandboxItems(running, sandbox.itemHost(), 1, 6);
        test::child<QLineEdit>(running.program->mainWindow(), "pathBox")
            ->setText(QString::fromStdString(folder.path() + "/price.csv"));
        const std::string csv = running.program->outputTarget().csvPath;
        auto& desktop = running.desktop;
        running.program->options().update([](OptionsValues& v) {
            v.adjustPrice = true;
            v.pricePercent = "200";
        });
        startAndStopWithRows(running, sandbox, csv);
        running.program->options().update([](OptionsValues& v) { v.adjustPrice = false; });
        const std::string journal = test::readFile(journalPath(csv));

        press(running, "startButton");
        QCOMPARE(desktop.questions.size(), std::size_t{1});
        QVERIFY2(
            desktop.questions[0].text.contains(QStringLiteral("价格调整：原来 200%，现在 不调整")),
            qPrintable(desktop.questions[0].text));
        QCOMPARE(test::readFile(journalPath(csv)), journal);

        desktop.choiceAnswers.push_back(0);
        press(running, "startButton");
        QTRY_VERIFY_WITH_TIMEOUT(running.program->completionWindow().isVisible(), 60000);
        running.program->controller()->waitForWorkers();
        const auto facts = test::catalogueItems(sandbox);
        const auto records = test::readCsv(test::readFile(csv));
        QCOMPARE(records.size(), std::size_t{3 + 6});
        const auto column = [&](const char* name) {
            return static_cast<std::size_t>(std::find(records[1].begin(), records[1].end(), name) -
                                            records[1].begin());
        };
        for (std::size_t i = 3; i < records.size(); ++i) {
            const double listed = std::atof(facts.at(records[i][column("num_id")]).price.c_str());
            QCOMPARE(std::lround(std::atof(records[i][column("price")].c_str()) / listed * 100),
                     200L);
        }
        QVERIFY(!running.program->options().read(&OptionsValues::adjustPrice));
        QVERIFY(desktop.messages.empty());
    }
};

QTEST_MAIN(ResumeQuestionTest)
#include "resume_question_test.moc"
