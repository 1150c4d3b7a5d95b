// "停止" during a shop walk, and the word the window gives when a walk's page failed or its
// proxy does not answer.

#include <QPushButton>
#include <QTest>

#include <optional>
#include <stdexcept>

#include "common/gbk_text.h"
#include "shell/address_box.h"
#include "shell/collection_page.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"
#include "support/proxy_process.h"
#include "support/sandbox_process.h"
#include "web/transfer_settings.h"

using namespace quill;

// Each test builds a Marketplace, which starts the sandbox and then the program on the folder the
// sandbox wrote, sends a shop's address through the window, and polls until the walk's effect
// shows in the item list, the stop button or the recorded messages. The walk runs beside the test,
// so its outcome is checked only after a wait. Faults are set before the program starts, so a walk
// meets them from its first request. Message boxes are kept as data by the scripted desktop, which
// lets a test read their text.
class WalkControlsTest : public QObject {
    Q_OBJECT

  private:
    // The program started on a program folder that the sandbox marketplace wrote.
    struct Marketplace {
        // Throws because a QVERIFY here would only return from the constructor, and the test would
        // go on with a program that never started.
        explicit Marketplace(const std::string& faults) {
            if (!sandbox.setFaults(faults) || !running.program->start()) {
                throw std::runtime_error("the program did not start");
            }
        }
        // The order of these three matters: the sandbox writes into the folder, and the program
        // then reads what it wrote. They are destroyed in reverse, so the program goes before its
        // marketplace and its folder.
        test::ProgramFolder folder{/*withCredentials=*/false};
        test::SandboxProcess sandbox{{"--write-home", folder.path()}};
        test::RunningProgram running{folder};

        void addShop(const std::string& shop) {
            shell::MainWindow& window = running.program->mainWindow();
            test::clickEntry(*running.program, 4);
            window.collectionPage()->addressBox()->setText(
                QString::fromStdString(sandbox.shop(shop)));
            QTest::mouseClick(test::child<QPushButton>(window, "addToListButton"), Qt::LeftButton);
        }
        QPushButton* stopButton() {
            return test::child<QPushButton>(running.program->mainWindow(), "stopButton");
        }
    };

  private slots:
    void stopEndsAWalkAndKeepsItsRows() {
        Marketplace market("latency_ms=150");
        test::RunningProgram& running = market.running;
        QVERIFY(!market.stopButton()->isEnabled());
        ActivityLogRecorder log;
        running.program->activityLog().addListener(&log);
        market.addShop("big");
        QTRY_VERIFY_WITH_TIMEOUT(running.program->itemList().size() > 0, 30000);
        // The latency set above keeps the walk going after its first rows arrive; without it the
        // walk could be over before the click.
        QVERIFY(market.stopButton()->isEnabled());
        QTest::mouseClick(market.stopButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!market.stopButton()->isEnabled(), 10000);
        // The walk is waited out before the recorder comes off, so that its closing lines are in
        // the text searched below.
        running.program->intake().waitForWalks();
        running.program->activityLog().removeListener(&log);
        QVERIFY(running.program->itemList().size() > 0);
        QVERIFY(gbkToUtf8(log.text()).find("读取已停止") != std::string::npos);
        QVERIFY(running.desktop.messages.empty());
    }

    void aFailedPageSaysTheListMayBeShort() {
        Marketplace market("walk_fault=403&walk_fault_pages=2");
        market.addShop("wangpu");
        QTRY_VERIFY_WITH_TIMEOUT(!market.running.desktop.messages.empty(), 30000);
        QVERIFY(market.running.desktop.messages.front().text.contains(
            QStringLiteral("列表可能少了一些宝贝")));
        // Polled, since the button may still be on when the message arrives.
        QTRY_VERIFY(!market.stopButton()->isEnabled());
    }

    // No page was read, so the list is not "short": the seller is told the proxy's fault.
    void aWalkThroughADeadProxyNamesTheProxy() {
        Marketplace market("");
        const std::string dead = "http://127.0.0.1:" + std::to_string(test::unusedPort());
        // Set only once the program is running, so that its start does not depend on the dead
        // proxy. The optional lets the choice end as soon as the message has come, before the
        // checks.
        std::optional<ScopedProxyChoice> through;
        through.emplace(ProxyChoice{ProxyMode::Manual, dead, {}, {}});
        market.addShop("wangpu");
        QTRY_VERIFY_WITH_TIMEOUT(!market.running.desktop.messages.empty(), 30000);
        through.reset();
        const QString text = market.running.desktop.messages.front().text;
        QVERIFY2(text.contains(QStringLiteral("代理服务器无法连接")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(dead)), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("列表可能少了一些宝贝")));
        QCOMPARE(market.running.desktop.messages.size(), std::size_t{1});
        QCOMPARE(market.running.program->itemList().size(), std::size_t{0});
    }
};

QTEST_MAIN(WalkControlsTest)
#include "walk_controls_test.moc"
