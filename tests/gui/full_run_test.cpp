// From "添加到列表" to the completion window against the sandbox marketplace: a shop's pages
// walked into the list, then every item copied.

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <set>
#include <string>

#include "common/gbk_text.h"
#include "engine/csv_row.h"
#include "shell/address_box.h"
#include "shell/collection_page.h"
#include "shell/completion_window.h"
#include "shell/main_window.h"
#include "support/csv_reader.h"
#include "support/program_fixture.h"
#include "support/sandbox_process.h"
#include "support/sandbox_program.h"
#include "support/temp_folder.h"

using namespace quill;

class FullRunTest : public QObject {
    Q_OBJECT

  private slots:
    void walkAShopAndCopyEveryItem() {
        test::SandboxProgram marketplace;
        test::SandboxProcess& sandbox = marketplace.sandbox;
        test::RunningProgram& running = marketplace.running;
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();

        test::clickEntry(*running.program, 4);
        shell::AddressBox* box = window.collectionPage()->addressBox();
        test::clickAt(box, QPoint(20, 10));
        QTest::keyClicks(box, QString::fromStdString(sandbox.shop("dianpujie") + "index.htm"));
        auto* add = test::child<QPushButton>(window, "addToListButton");
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(!add->isEnabled());  // busy while the first page is read
        QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), 30000);
        running.program->intake().waitForWalks();
        const int rows = static_cast<int>(running.program->itemList().size());
        QVERIFY(rows > 0);
        QTRY_COMPARE(test::child<QLabel>(window, "rowCountLabel")->text(), QString::number(rows));

        const std::string csv = running.program->outputTarget().csvPath;
        auto* pack = test::child<QPushButton>(window, "packButton");
        QVERIFY(!pack->isEnabled());  // nothing to pack before a run
        QTest::mouseClick(test::child<QPushButton>(window, "startButton"), Qt::LeftButton);
        shell::CompletionWindow& done = running.program->completionWindow();
        QTRY_VERIFY_WITH_TIMEOUT(done.isVisible(), 120000);
        QTRY_VERIFY(test::child<QPushButton>(window, "startButton")->isEnabled());
        running.program->controller()->waitForWorkers();

        // The CSV file holds the 5.X header (no settings file) and one record for each item of
        // the list: the sandbox's shop has no item that fails.
        QVERIFY(test::fileExists(csv));
        const auto records = test::readCsv(test::readFile(csv));
        const auto header = test::readCsv(csvHeader(OutputVersion::Assistant5));
        QCOMPARE(static_cast<int>(records.size() - header.size()), rows);
        const int success = rows;
        const std::size_t kNumIdColumn = test::csvColumn(OutputVersion::Assistant5, "数字ID");
        std::multiset<std::string> listed, copied;
        for (const ItemListRow& row : running.program->itemList().rows()) {
            listed.insert(row.itemId);
        }
        for (std::size_t i = header.size(); i < records.size(); ++i) {
            QVERIFY(records[i].size() > kNumIdColumn);
            copied.insert(records[i][kNumIdColumn]);
        }
        QVERIFY(copied == listed);

        // "打包" packs what the run wrote, beside it.
        QTRY_VERIFY(pack->isEnabled());
        const std::size_t shown = running.desktop.messages.size();
        QTest::mouseClick(pack, Qt::LeftButton);
        QTRY_COMPARE(running.desktop.messages.size(), shown + 1);
        QVERIFY(running.desktop.messages.back().text.startsWith(QStringLiteral("已经打包")));
        // The run referenced its pictures by this computer's paths: another PC needs the
        // Windows folder.
        QVERIFY(running.desktop.messages.back().text.contains(QStringLiteral("只有在这台电脑上")));
        QVERIFY(running.desktop.messages.back().text.contains(QStringLiteral("“Windows文件夹”")));
        QVERIFY(test::fileExists(csv.substr(0, csv.size() - 4) + ".zip"));
        // Only the file a run wrote at the path shown is offered.
        auto* pathBox = test::child<QLineEdit>(window, "pathBox");
        const QString path = pathBox->text();
        pathBox->setText(path + QStringLiteral(".other.csv"));
        QVERIFY(!pack->isEnabled());
        pathBox->setText(path);
        QVERIFY(pack->isEnabled());
        QCOMPARE(done.windowTitle(), QStringLiteral("复制完成！"));
        QCOMPARE(test::child<QLabel>(done, "completionTotal")->text(),
                 QStringLiteral("下载总数： %1").arg(rows));
        QCOMPARE(test::child<QLabel>(done, "completionSuccess")->text(),
                 QStringLiteral("成功下载： %1").arg(success));
        QCOMPARE(test::child<QLabel>(done, "completionFailure")->text(),
                 QStringLiteral("下载失败： %1").arg(rows - success));
        auto* failedList = test::child<QLabel>(done, "completionFailedList");
        QVERIFY(failedList->text().isEmpty());
        // Inside the screen's free area, at its bottom right.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(free.contains(done.frameGeometry()));
        QCOMPARE(done.frameGeometry().bottomRight(), free.bottomRight() - QPoint(10, 10));

        // After failures the window names the list that retries them; the next good run's
        // counts take the name away.
        done.showCounts({5, 3, 2}, utf8ToGbk("/家/店铺.failed.txt"));
        QCOMPARE(
            failedList->text(),
            QStringLiteral("失败的宝贝已存入 店铺.failed.txt，导入后开始采集，选择追加即可重试"));
        QCOMPARE(failedList->toolTip(), QStringLiteral("/家/店铺.failed.txt"));
        // The window grows to its texts: even a long name's lines are all shown.
        done.showCounts({5, 3, 2},
                        utf8ToGbk("/家/一个很长很长很长很长很长的店铺名字_2026_12_16.failed.txt"));
        QVERIFY(failedList->height() >= failedList->heightForWidth(failedList->width()));
        QVERIFY(done.rect().contains(failedList->geometry()));
        QVERIFY(free.contains(done.frameGeometry()));
        done.showCounts({5, 5, 0});
        QVERIFY(failedList->text().isEmpty());
    }
};

QTEST_MAIN(FullRunTest)
#include "full_run_test.moc"
