// From "添加到列表" to the completion window, against a local server that plays the item
// page and the gateway.

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "common/gbk_literal.h"
#include "shell/address_box.h"
#include "shell/collection_page.h"
#include "shell/completion_window.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"
#include "support/scripted_http_server.h"
#include "support/temp_folder.h"

using namespace quill;

namespace {

// The item page gives the id and the title; the gateway answers every call with one item.
test::ServerReply marketplace(const test::RecordedRequest& request) {
    if (request.target().starts_with("/item.htm")) {
        return test::httpAnswer(
            200, "<html><head><title>" + "春季新款 连衣裙"_gbk +
                     "</title></head><script>var g_config={itemId:\"4242\",};</script></html>");
    }
    return test::httpAnswer(
        200,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><item_get_response><item>"
        "<num_iid>4242</num_iid><title>春季新款 连衣裙</title><price>99.00</price><num>5</num>"
        "<desc>&lt;p&gt;好&lt;/p&gt;</desc><cid>50010850</cid></item></item_get_response>",
        {"Content-Type: text/xml;charset=UTF-8"});
}

}  // namespace

class FullRunTest : public QObject {
    Q_OBJECT

  private slots:
    void addOneItemAndCopyIt() {
        test::ScriptedHttpServer server(marketplace);
        test::ProgramFolder folder;
        folder.pointAt(server.address());
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();

        test::clickEntry(*running.program, 2);
        shell::AddressBox* box = window.collectionPage()->addressBox();
        test::clickAt(box, QPoint(20, 10));
        QTest::keyClicks(box, QString::fromStdString(server.address("/item.htm?id=4242")));
        auto* add = test::child<QPushButton>(window, "addToListButton");
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(!add->isEnabled());  // busy while the page is fetched
        QTRY_VERIFY(add->isEnabled());
        auto* rowCount = test::child<QLabel>(window, "rowCountLabel");
        QTRY_COMPARE(rowCount->text(), QStringLiteral("1"));
        QCOMPARE(running.program->itemList().rowAt(0)->itemId, std::string("4242"));

        const std::string csv = running.program->outputTarget().csvPath;
        QTest::mouseClick(test::child<QPushButton>(window, "startButton"), Qt::LeftButton);
        shell::CompletionWindow& done = running.program->completionWindow();
        QTRY_VERIFY_WITH_TIMEOUT(done.isVisible(), 30000);
        QCOMPARE(done.windowTitle(), QStringLiteral("复制完成！"));
        QCOMPARE(test::child<QLabel>(done, "completionTotal")->text(),
                 QStringLiteral("下载总数： 1"));
        QCOMPARE(test::child<QLabel>(done, "completionSuccess")->text(),
                 QStringLiteral("成功下载： 1"));
        QCOMPARE(test::child<QLabel>(done, "completionFailure")->text(),
                 QStringLiteral("下载失败： 0"));
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(done.pos(), QPoint(screen.width() - 212 - 10, screen.height() - 148 - 30));

        QTRY_VERIFY(test::child<QPushButton>(window, "startButton")->isEnabled());
        running.program->controller()->waitForWorkers();
        QVERIFY(test::fileExists(csv));
        QVERIFY(test::readFile(csv).find("春季新款 连衣裙"_gbk) != std::string::npos);
    }
};

QTEST_MAIN(FullRunTest)
#include "full_run_test.moc"
