// "停止" during a shop walk, and the word the window gives when a walk's page failed.

#include <QPushButton>
#include <QTest>

#include "common/gbk_text.h"
#include "shell/address_box.h"
#include "shell/collection_page.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"
#include "support/sandbox_process.h"

using namespace quill;

class WalkControlsTest : public QObject {
    Q_OBJECT

  private:
    static void addShop(test::RunningProgram& running, const std::string& address) {
        shell::MainWindow& window = running.program->mainWindow();
        test::clickEntry(*running.program, 4);
        shell::AddressBox* box = window.collectionPage()->addressBox();
        box->setText(QString::fromStdString(address));
        QTest::mouseClick(test::child<QPushButton>(window, "addToListButton"), Qt::LeftButton);
    }
    static QPushButton* stopButton(test::RunningProgram& running) {
        return test::child<QPushButton>(running.program->mainWindow(), "stopButton");
    }

  private slots:
    void stopEndsAWalkAndKeepsItsRows() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::SandboxProcess sandbox({"--write-home", folder.path()});
        QVERIFY(sandbox.setFaults("latency_ms=150"));
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        QVERIFY(!stopButton(running)->isEnabled());
        ActivityLogRecorder log;
        running.program->activityLog().addListener(&log);
        addShop(running, sandbox.shop("big"));
        QTRY_VERIFY_WITH_TIMEOUT(running.program->itemList().size() > 0, 30000);
        QVERIFY(stopButton(running)->isEnabled());
        QTest::mouseClick(stopButton(running), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!stopButton(running)->isEnabled(), 10000);
        running.program->intake().waitForWalks();
        const std::size_t kept = running.program->itemList().size();
        QVERIFY(kept > 0 && kept < 4000);
        running.program->activityLog().removeListener(&log);
        QVERIFY(gbkToUtf8(log.text()).find("读取已停止") != std::string::npos);
        QVERIFY(running.desktop.messages.empty());
    }

    void aFailedPageSaysTheListMayBeShort() {
        test::ProgramFolder folder(/*withCredentials=*/false);
        test::SandboxProcess sandbox({"--write-home", folder.path()});
        QVERIFY(sandbox.setFaults("walk_fault=403&walk_fault_pages=2"));
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        addShop(running, sandbox.shop("wangpu"));
        QTRY_VERIFY_WITH_TIMEOUT(!running.desktop.messages.empty(), 30000);
        QVERIFY(
            running.desktop.messages.front().text.contains(QStringLiteral("列表可能少了一些宝贝")));
        QTRY_VERIFY(!stopButton(running)->isEnabled());
    }
};

QTEST_MAIN(WalkControlsTest)
#include "walk_controls_test.moc"
