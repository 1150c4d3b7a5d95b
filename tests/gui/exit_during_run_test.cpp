// "确 定" in the exit confirmation during a run ends the real program at once: the test runs
// its own executable again as the program (QUILLMOR_EXIT_CHILD names the program folder),
// which starts a run against a gateway that never answers and clicks "确 定"; the parent
// checks that the child ended promptly with status 0 and wrote no CSV file.
// Once the run has ended and writes its CSV file, the exit waits for the file instead.

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "common/gbk_literal.h"

#include "shell/collection_page.h"
#include "shell/exit_confirm_window.h"
#include "shell/item_list_model.h"
#include "shell/main_window.h"
#include "shell/program.h"
#include "support/program_fixture.h"
#include "support/sandbox_process.h"
#include "support/scripted_desktop.h"
#include "support/temp_folder.h"

using namespace quill;

namespace {

constexpr const char* kChildVariable = "QUILLMOR_EXIT_CHILD";
constexpr int kRows = 8;

// Holds the run's worker where the failed list has been written and the CSV file is next,
// until released.
class CsvWriteHold : public ActivityLogListener {
  public:
    void lineAppended(const std::string& line) override {
        if (line.find("失败的宝贝已保存到"_gbk) == std::string::npos) {
            return;
        }
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.wait(lock, [this] { return released_; });
    }
    bool reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
};

struct ReleaseAtEnd {
    CsvWriteHold& hold;
    ~ReleaseAtEnd() { hold.release(); }
};

// The child: the real program (its exit ends the process for real) on the given folder.
// Returns only when the exit did not happen.
int runChild(const std::string& folder) {
    ActivityLogRecorder lines;  // outlives the program, whose workers append to it
    test::ScriptedDesktop desktop;
    shell::Program program(folder, desktop);
    if (!program.start()) {
        std::puts("child: the program did not start");
        return 3;
    }
    program.activityLog().addListener(&lines);
    for (int k = 1; k <= kRows; ++k) {
        const std::string id = std::to_string(41000000000LL + k);
        program.itemList().append({"item " + std::to_string(k), "1.00", "", id});
    }
    program.mainWindow().collectionPage()->model()->flushNow();  // rows in sight
    QTest::mouseClick(test::child<QPushButton>(program.mainWindow(), "startButton"),
                      Qt::LeftButton);
    // Every worker is in its gateway call, which never answers.
    if (!QTest::qWaitFor([&] { return lines.lines().size() >= 5; }, 20000) ||
        !program.controller()->running()) {
        std::puts("child: the run did not start");
        return 4;
    }
    test::clickEntry(program, 7);
    shell::ExitConfirmWindow& confirm = program.exitConfirmWindow();
    if (!confirm.isVisible()) {
        std::puts("child: no exit confirmation");
        return 5;
    }
    std::puts("child: clicking the ok button during the run");
    std::fflush(stdout);
    QTest::mouseClick(test::child<QPushButton>(confirm, "exitOkButton"), Qt::LeftButton);
    std::puts("child: still here after the ok button");
    return 6;
}

}  // namespace

class ExitDuringRunTest : public QObject {
    Q_OBJECT

  private slots:
    void okEndsTheProgramAtOnceWithoutACsvFile() {
        test::TempFolder home;
        test::SandboxProcess sandbox({"--write-home", home.path()});
        // Gateway calls never answer within the check's bound.
        QVERIFY(sandbox.setFaults("stall_items=*&stall_seconds=120"));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, QString::fromStdString(home.path()));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const auto started = std::chrono::steady_clock::now();
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(10000));
        // Liveness, not timing: the stalled calls would hold a waiting program for 120 s.
        const bool ended = child.waitForFinished(30000);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        const QByteArray output = child.readAll();
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(ended, output.constData());
        std::printf("exit during a run: the child ended after about %lld s\n",
                    static_cast<long long>(seconds));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(output.contains("clicking the ok button"), output.constData());
        QVERIFY2(!output.contains("still here"), output.constData());
        QCOMPARE(child.exitCode(), 0);

        // No CSV file, whole or partial, anywhere in the program's folder. The run's lock file
        // may stay after an exit this abrupt; it holds nothing once the process is gone. The
        // journal stays for the next start to continue.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
            const std::string name = entry.path().filename().string();
            if ((name.starts_with(".") && name.ends_with(".lock")) || name.ends_with(".journal")) {
                continue;
            }
            QVERIFY2(name.find(".csv") == std::string::npos, name.c_str());
        }
    }

    void okWhileTheCsvFileIsWrittenWaitsForIt() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::SandboxProcess sandbox({"--write-home", folder.path()});
        CsvWriteHold hold;  // outlives the program, whose worker it holds
        test::RunningProgram running(folder);
        const ReleaseAtEnd releaseAtEnd{hold};
        QVERIFY(running.program->start());
        running.program->activityLog().addListener(&hold);
        test::addSandboxItems(running, sandbox.itemHost(), 1, 2);
        // Not in the marketplace: its failure writes the failed list before the CSV file.
        running.program->itemList().append({"gone", "1.00", "", "49999999999"});
        const std::string csv = running.program->outputTarget().csvPath;
        QTest::mouseClick(test::child<QPushButton>(running.program->mainWindow(), "startButton"),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(hold.reached(), 60000);

        test::clickEntry(*running.program, 7);
        shell::ExitConfirmWindow& confirm = running.program->exitConfirmWindow();
        QVERIFY(confirm.isVisible());
        const QString note = test::child<QLabel>(confirm, "exitRunNote")->text();
        QVERIFY2(note.startsWith(QStringLiteral("正在写入 CSV 文件 ")) &&
                     note.contains(QStringLiteral("，退出会等它写完")),
                 qPrintable(note));
        QVERIFY(note.contains(QString::fromStdString(std::filesystem::path(csv).filename())));
        // Let go only once the exit is waiting: the program must not end before the file is.
        QTimer::singleShot(0, &confirm, [&hold] { hold.release(); });
        QTest::mouseClick(test::child<QPushButton>(confirm, "exitOkButton"), Qt::LeftButton);
        QCOMPARE(running.endRequests, 1);
        QVERIFY(test::fileExists(csv));
    }
};

int main(int argc, char** argv) {
    if (const char* folder = std::getenv(kChildVariable)) {
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        return runChild(folder);
    }
    QApplication app(argc, argv);
    ExitDuringRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "exit_during_run_test.moc"
