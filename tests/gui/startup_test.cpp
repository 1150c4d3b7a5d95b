// Start-up: the splash window's order, the failure without credentials, and what the main
// window shows once it is up.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include "shell/banner_strip.h"
#include "shell/collection_page.h"
#include "shell/exit_confirm_window.h"
#include "shell/header_bar.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "shell/start_page.h"
#include "shell/tray_icon.h"
#include "support/program_fixture.h"
#include "support/scripted_http_server.h"
#include "web/transfer_settings.h"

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

    // options/endpoints.ini naming the server as the vendor's.
    static void pointVendorAt(const test::ProgramFolder& folder,
                              const test::ScriptedHttpServer& vendor) {
        folder.write(QStringLiteral("options/endpoints.ini"),
                     QByteArray::fromStdString("[ENDPOINTS]\r\nvendor_base=" + vendor.address() +
                                               "/vrenqo_api/\r\n"));
    }

  private slots:
    void splashShowsStatusesAndProgressInOrder() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        SplashRecord record;
        QVERIFY(startRecording(running, record));

        QCOMPARE(record.statuses,
                 (QStringList{QStringLiteral("正在连接服务器--"),
                              QStringLiteral("正在加载软件功能模块--"),
                              QStringLiteral("正在加载预定信息--"), QStringLiteral("加载完成--")}));
        QCOMPARE(record.progress, (QList<int>{25, 35, 50, 65, 85, 100}));
        QVERIFY(!record.mainWindowVisibleDuringSplash);
        QVERIFY(running.program->mainWindow().isVisible());
        QVERIFY(running.desktop.messages.empty());
        QCOMPARE(running.program->credentials()->currentIndex(), 1);
    }

    // The message names the cause after its fixed opening words, and where it looked.
    void noCredentialsEndsTheStartWithTheMessage_data() {
        QTest::addColumn<QByteArray>("endpoints");  // empty: options/app2.xml is read
        QTest::addColumn<QByteArray>("keyFile");    // empty: none
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("source");
        QTest::newRow("no file") << QByteArray() << QByteArray()
                                 << QStringLiteral("没有找到App参数文件") << "options/app2.xml";
        QTest::newRow("not a key list")
            << QByteArray() << QByteArray("<html>hello</html>")
            << QStringLiteral("文件里不是App参数列表") << "options/app2.xml";
        QTest::newRow("no usable key")
            << QByteArray() << QByteArray("<apps><app appkey=\"\" appsecret=\"2\"/></apps>")
            << QStringLiteral("其中的 1 组App参数都缺少appkey或appsecret") << "options/app2.xml";
        QTest::newRow("vendor server unreachable")
            << QByteArray("[ENDPOINTS]\r\nvendor_base=http://127.0.0.1:1/vrenqo_api/\r\n")
            << QByteArray() << QStringLiteral("无法连接预定信息服务器")
            << "http://127.0.0.1:1/vrenqo_api//app2.xml";
    }
    void noCredentialsEndsTheStartWithTheMessage() {
        QFETCH(QByteArray, endpoints);
        QFETCH(QByteArray, keyFile);
        QFETCH(QString, cause);
        QFETCH(QString, source);
        test::ProgramFolder folder(/*withCredentials=*/false);
        if (!endpoints.isEmpty()) {
            folder.write(QStringLiteral("options/endpoints.ini"), endpoints);
        }
        if (!keyFile.isEmpty()) {
            folder.write(QStringLiteral("options/app2.xml"), keyFile);
        }
        test::RunningProgram running(folder);
        SplashRecord record;
        QVERIFY(!startRecording(running, record));

        const QString failure = QStringLiteral("预定信息 加载失败，请重新启动--");
        QCOMPARE(record.statuses.last(), failure);
        QCOMPARE(record.progress.last(), 65);
        QCOMPARE(running.desktop.messages.size(), 1u);
        const QString text = running.desktop.messages[0].text;
        QVERIFY2(text.startsWith(failure + QStringLiteral("\r\n原因：") + cause), qPrintable(text));
        QVERIFY2(
            text.endsWith(source.startsWith(QStringLiteral("http")) ? source : folder.file(source)),
            qPrintable(text));
        QCOMPARE(running.desktop.messages[0].caption, QStringLiteral("提示"));
        QVERIFY(!running.program->mainWindow().isVisible());
        QVERIFY(running.program->controller() == nullptr);
    }

    // A proxy that passes nothing must not lock the seller out of the setting that names it.
    void aDeadProxyAtStartUpOffersToStartWithoutIt_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("without the proxy") << 0;
        QTest::newRow("quit") << 1;
    }
    void aDeadProxyAtStartUpOffersToStartWithoutIt() {
        QFETCH(int, answer);
        test::ScriptedHttpServer vendor([](const test::RecordedRequest&) {
            return test::httpAnswer(200, "<apps><app appkey=\"1\" appsecret=\"2\"/></apps>");
        });
        test::ProgramFolder folder(/*withCredentials=*/false);
        pointVendorAt(folder, vendor);
        const QByteArray saved =
            "[PROXY]\r\nmode=2\r\naddress=http://127.0.0.1:1\r\nuser=me\r\npassword=s3cret\r\n";
        folder.write(QStringLiteral("options/options.ini"), saved);
        test::RunningProgram running(folder);
        running.desktop.choiceAnswers.push_back(answer);
        const bool started = running.program->start();

        QCOMPARE(running.desktop.questions.size(), 1u);
        const QString asked = running.desktop.questions[0].text;
        QVERIFY2(asked.contains(
                     QStringLiteral("经代理服务器 http://me:***@127.0.0.1:1 无法读取预定信息")),
                 qPrintable(asked));
        QVERIFY(!asked.contains(QStringLiteral("s3cret")));
        QVERIFY(running.desktop.messages.empty());
        QCOMPARE(vendor.requests().empty(), answer != 0);  // asked directly only when told
        QFile file(folder.file(QStringLiteral("options/options.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ini = file.readAll();
        if (answer != 0) {
            QVERIFY(!started);
            QCOMPARE(ini, saved);
            return;
        }
        QVERIFY(started);
        QVERIFY2(ini.contains("mode=0\r\naddress=http://127.0.0.1:1\r\nuser=me\r\n"),
                 ini.constData());
        QVERIFY(transferSettings().proxy.mode == ProxyMode::None);
        QCOMPARE(test::settingsControl<QComboBox>(running, "proxyMode")->currentText(),
                 QStringLiteral("不使用"));
        QCOMPARE(test::settingsControl<QLineEdit>(running, "proxyAddress")->text(),
                 QStringLiteral("http://127.0.0.1:1"));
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

    void qtsOwnDialogsSpeakChinese() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Open | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Open)->text(), QStringLiteral("打开"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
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

    void theTrayIconBringsTheHiddenWindowBack() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();
        // Offscreen has no notification area: install the icon as start-up does where one
        // exists, and act on it through the signal the desktop sends.
        running.program->installTray();
        QVERIFY(running.program->trayIcon() != nullptr);
        QSystemTrayIcon& icon = running.program->trayIcon()->icon();
        QCOMPARE(icon.toolTip(), QStringLiteral("Quillmor V3.02"));
        // The first close says where the window went, once.
        QSignalSpy notices(running.program->trayIcon(), &shell::TrayIcon::noticeShown);

        // KDE Plasma and AppIndicator trays send only the single activation.
        for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
            window.close();
            QVERIFY(!window.isVisible());
            QVERIFY(!running.program->exitConfirmWindow().isVisible());
            emit icon.activated(reason);
            QVERIFY(window.isVisible());
        }
        QCOMPARE(notices.count(), 1);
        QVERIFY(notices.at(0).at(0).toString().contains(QStringLiteral("退出程序")));
        window.showMinimized();
        emit icon.activated(QSystemTrayIcon::Trigger);
        QVERIFY(!window.isMinimized());
        QVERIFY(!window.isMaximized());
        window.close();
        emit icon.activated(QSystemTrayIcon::Context);  // the menu's business
        QVERIFY(!window.isVisible());

        QMenu* menu = icon.contextMenu();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->title(), QStringLiteral("系统菜单"));
        QCOMPARE(menu->actions().size(), 2);
        QAction* show = menu->actions().constFirst();
        QCOMPARE(show->text(), QStringLiteral("显示主窗口"));
        show->trigger();
        QVERIFY(window.isVisible());
        QAction* exit = menu->actions().constLast();
        QCOMPARE(exit->text(), QStringLiteral("退出程序"));
        exit->trigger();
        QVERIFY(running.program->exitConfirmWindow().isVisible());
        QCOMPARE(running.endRequests, 0);
    }

    void aVendorServerSuppliesCredentialsNewsAndHelp() {
        test::ScriptedHttpServer vendor([](const test::RecordedRequest& request) {
            const std::string target = request.target();
            if (target == "/vrenqo_api//app2.xml") {
                return test::httpAnswer(200, "<apps><app appkey=\"1\" appsecret=\"2\"/></apps>");
            }
            if (target == "/news.html") {
                return test::httpAnswer(200, "<html><body><p>新品上架</p></body></html>");
            }
            return test::httpAnswer(404, "<html><body>not found</body></html>");
        });
        test::ProgramFolder folder(/*withCredentials=*/false);
        pointVendorAt(folder, vendor);
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        QCOMPARE(running.program->credentials()->size(), 1);

        auto* news = running.program->mainWindow().startPage()->newsView();
        QTRY_VERIFY(news->toPlainText().contains(QStringLiteral("新品上架")));
        // The help page is missing on the server: the program says so over its own help,
        // and the server's error body is not shown.
        auto* help = test::child<QTextBrowser>(running.program->mainWindow(), "helpView");
        QTRY_VERIFY(help->toPlainText().contains(QStringLiteral("使用说明")));
        QVERIFY(help->toPlainText().contains(QStringLiteral("暂时打不开")));
        QVERIFY(!help->toPlainText().contains(QStringLiteral("not found")));

        // Links open in the web browser, web addresses only, relative ones from the page.
        struct Link {
            QString href;
            QString opened;  // empty: nothing opens
        };
        const Link links[] = {
            {QStringLiteral("/sale.html"), QString::fromStdString(vendor.address("/sale.html"))},
            {QStringLiteral("https://shop.example/x?y=1"),
             QStringLiteral("https://shop.example/x?y=1")},
            {QStringLiteral("file:///etc/passwd"), QString()},
            {QStringLiteral("javascript:alert(1)"), QString()},
            {QStringLiteral("#top"), QString()},
        };
        for (const Link& link : links) {
            running.desktop.opened.clear();
            emit news->anchorClicked(QUrl(link.href));
            if (link.opened.isEmpty()) {
                QVERIFY2(running.desktop.opened.empty(), qPrintable(link.href));
            } else {
                QCOMPARE(running.desktop.opened.size(), 1u);
                QCOMPARE(running.desktop.opened[0].toString(), link.opened);
            }
        }

        running.desktop.opened.clear();
        QTest::mouseClick(
            test::child<QPushButton>(running.program->mainWindow(), "instructionsButton"),
            Qt::LeftButton);
        QCOMPARE(running.desktop.opened.size(), 1u);
        QCOMPARE(running.desktop.opened[0].toString(),
                 QString::fromStdString(vendor.address("/vrenqohelp.html")));
        QCOMPARE(running.program->mainWindow().currentPage(), shell::Page::Start);

        // No browser: the seller is told, with the address, and gets the help bundled here.
        running.desktop.openSucceeds = false;
        QTest::mouseClick(
            test::child<QPushButton>(running.program->mainWindow(), "instructionsButton"),
            Qt::LeftButton);
        QCOMPARE(running.desktop.messages.size(), 1u);
        QVERIFY(running.desktop.messages[0].text.endsWith(
            QString::fromStdString(vendor.address("/vrenqohelp.html"))));
        QVERIFY(running.desktop.messages[0].selectable);  // to be copied into a browser
        QCOMPARE(running.program->mainWindow().currentPage(), shell::Page::Help);
    }

    // A vendor news page that does not come is not shown as news, whatever the server sent.
    void aFailedNewsPageShowsTheProgramsNotice_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("<html><body>not found</body></html>");
        QTest::newRow("server error") << 500 << QByteArray("<h1>Tengine not found</h1>");
        QTest::newRow("empty") << 200 << QByteArray(" \r\n");
    }
    void aFailedNewsPageShowsTheProgramsNotice() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        test::ScriptedHttpServer vendor([&](const test::RecordedRequest& request) {
            if (request.target() == "/vrenqo_api//app2.xml") {
                return test::httpAnswer(200, "<apps><app appkey=\"1\" appsecret=\"2\"/></apps>");
            }
            return test::httpAnswer(status, body.toStdString());
        });
        test::ProgramFolder folder(/*withCredentials=*/false);
        pointVendorAt(folder, vendor);
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        auto* news = running.program->mainWindow().startPage()->newsView();
        QTRY_VERIFY(news->toPlainText().contains(QStringLiteral("暂时打不开")));
        QVERIFY(!news->toPlainText().contains(QStringLiteral("not found")));
    }

    void withoutAVendorServerTheInstructionsShowTheHelpPage() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        QTest::mouseClick(
            test::child<QPushButton>(running.program->mainWindow(), "instructionsButton"),
            Qt::LeftButton);
        QVERIFY(running.desktop.opened.empty());
        QCOMPARE(running.program->mainWindow().currentPage(), shell::Page::Help);
        QCOMPARE(running.program->mainWindow().headerBar()->selectedEntry(), 6);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
