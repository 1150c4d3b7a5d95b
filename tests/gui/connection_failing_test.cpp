// A run whose first items all fail on the proxy stops, names the cause once and offers the
// settings page, where the proxy is mended.

#include <QPushButton>
#include <QTest>

#include "shell/collection_page.h"
#include "shell/item_list_model.h"
#include "shell/main_window.h"
#include "shell/navigation.h"
#include "support/program_fixture.h"
#include "support/proxy_process.h"
#include "support/scripted_http_server.h"

using namespace quill;

// Drives the real main window through a run in which each request is turned down by a proxy that
// wants a different password. The options file and the scripted answer are prepared first, then
// the start button is clicked and the test waits for the question the program asks. Its text, the
// page it leads to and the number of questions are checked.
class ConnectionFailingTest : public QObject {
    Q_OBJECT

  private slots:
    void aRunThatCannotSucceedStopsAndOffersTheSettings() {
        test::ProxyProcess login(test::ProxyKind::Http, "seller", "s3cret");
        test::ScriptedHttpServer gateway;  // never reached: the proxy refuses every call
        test::ProgramFolder folder;
        folder.pointAt(gateway.address());
        folder.write(QStringLiteral("options/options.ini"),
                     QByteArray::fromStdString("[PROXY]\r\nmode=2\r\naddress=" + login.address() +
                                               "\r\nuser=seller\r\npassword=wrong\r\n"));
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        for (int k = 1; k <= 30; ++k) {
            const std::string id = std::to_string(41000000000LL + k);
            running.program->itemList().append({"item " + std::to_string(k), "1.00", "", id});
        }
        running.program->mainWindow().collectionPage()->model()->flushNow();
        // Queued before the click, because the question comes up during the run and takes its
        // answer from here.
        running.desktop.choiceAnswers.push_back(0);  // "打开下载配置"
        auto* start = test::child<QPushButton>(running.program->mainWindow(), "startButton");
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!running.desktop.questions.empty(), 60000);
        const test::ShownMessage& asked = running.desktop.questions.back();
        QVERIFY2(asked.text.contains(QStringLiteral("开头的宝贝都因同一个网络原因失败")),
                 qPrintable(asked.text));
        // The address is shown with the password masked, and the check after this one makes sure
        // the configured password appears nowhere in the text.
        QVERIFY2(
            asked.text.contains(QStringLiteral("代理服务器要求登录或密码不对：http://seller:***@")),
            qPrintable(asked.text));
        QVERIFY(!asked.text.contains(QStringLiteral("wrong")));
        QCOMPARE(running.program->mainWindow().currentPage(), shell::Page::Settings);
        // The button is enabled again once the run is over; counting only then also catches a
        // second question asked while it was ending.
        QTRY_VERIFY(start->isEnabled());
        QCOMPARE(running.desktop.questions.size(), std::size_t{1});
    }
};

QTEST_MAIN(ConnectionFailingTest)
#include "connection_failing_test.moc"
