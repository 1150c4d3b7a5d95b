// Start-up: the splash window's order, the failure without credentials, and what the main
// window shows once it is up.

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "shell/banner_strip.h"
#include "shell/collection_page.h"
#include "shell/exit_confirm_window.h"
#include "shell/header_bar.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "support/program_fixture.h"

using namespace quill;

class StartupTest : public QObject {
    Q_OBJECT

  private:
    struct SplashRecord {
        QStringList statuses;
        QList<int> progress;
        bool mainWindowVisibleDuringSplash = false;
    };

    // Starts the program and records everything the splash window showed.
    static bool startRecording(test::RunningProgram& running, SplashRecord& record) {
        QObject::connect(running.program.get(), &shell::Program::splashCreated,
                         [&](shell::SplashWindow* splash) {
                             QObject::connect(splash, &shell::SplashWindow::statusChanged,
                                              [&](const QString& s) { record.statuses << s; });
                             QObject::connect(splash, &shell::SplashWindow::progressChanged,
                                              [&](int v) {
                                                  record.progress << v;
                                                  record.mainWindowVisibleDuringSplash |=
                                                      running.program->mainWindow().isVisible();
                                              });
                         });
        return running.program->start();
    }

  private slots:
    void splashShowsStatusesAndProgressInOrder() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        SplashRecord record;
        QVERIFY(startRecording(running, record));

        QCOMPARE(record.statuses, (QStringList{QStringLiteral("正在连接服务器--"),
                                               QStringLiteral("正在加载软件功能模块--"),
                                               QStringLiteral("正在加载预定信息--")}));
        QCOMPARE(record.progress, (QList<int>{25, 35, 50, 65, 85, 100}));
        QVERIFY(!record.mainWindowVisibleDuringSplash);
        QVERIFY(running.program->mainWindow().isVisible());
        QVERIFY(running.desktop.messages.empty());
        QCOMPARE(running.program->credentials()->currentIndex(), 1);
    }

    void noCredentialsEndsTheStartWithTheMessage() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::RunningProgram running(folder);
        SplashRecord record;
        QVERIFY(!startRecording(running, record));

        const QString failure = QStringLiteral("预定信息 加载失败，请重新启动--");
        QCOMPARE(record.statuses.last(), failure);
        QCOMPARE(record.progress.last(), 65);
        QCOMPARE(running.desktop.messages.size(), 1u);
        QCOMPARE(running.desktop.messages[0].text, failure);
        QCOMPARE(running.desktop.messages[0].caption, QStringLiteral("提示"));
        QVERIFY(!running.program->mainWindow().isVisible());
        QVERIFY(running.program->controller() == nullptr);
    }

    void mainWindowStartsOnTheStartPage() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();

        QCOMPARE(window.windowTitle(), QStringLiteral("Quillmor V3.02"));
        QCOMPARE(window.height(), 618);
        QCOMPARE(window.currentPage(), shell::Page::Start);
        QCOMPARE(window.bannerStrip()->picture(), shell::startBanner());
        QCOMPARE(window.bannerStrip()->text(), QString());
        QCOMPARE(window.headerBar()->entryCount(), 7);
        QCOMPARE(window.headerBar()->selectedEntry(), 1);

        // The default output: the program's folder, "/csv", the seconds stamp, ".csv".
        const QString path = test::child<QLineEdit>(window, "pathBox")->text();
        const QString folderPath = QString::fromStdString(folder.path());
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(folderPath) +
                                    "/csv[0-9]{9,}\\.csv$")
                     .match(path)
                     .hasMatch(),
                 qPrintable(path));
        const OutputTarget target = running.program->outputTarget();
        QCOMPARE(QString::fromStdString(target.csvPath), path);
        QCOMPARE(QString::fromStdString(target.folderPart), folderPath + "/");
        QCOMPARE(QString::fromStdString(target.pictureFolder),
                 path.chopped(static_cast<int>(std::string(".csv").size())));
    }

    void closingWithoutATrayAsksToExit() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        QVERIFY(running.program->trayIcon() == nullptr);  // offscreen has no notification area

        running.program->mainWindow().close();
        QVERIFY(running.program->mainWindow().isVisible());
        QVERIFY(running.program->exitConfirmWindow().isVisible());
        QCOMPARE(running.endRequests, 0);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
