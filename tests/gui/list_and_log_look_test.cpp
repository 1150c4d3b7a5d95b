// What the seller sees of the list and the log: a disabled entry of "列表菜单" drawn faint,
// "清空" of more rows than in sight asking first, and long log lines wrapped in the box.

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <deque>

#include "common/activity_log.h"
#include "common/gbk_literal.h"
#include "shell/activity_log_view.h"
#include "shell/collection_page.h"
#include "shell/item_list_model.h"
#include "shell/list_operations.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"

using namespace quill;

namespace {

// The darkest pixel's lightness in the rectangle: the text's colour on a light background.
int darkest(const QImage& image, const QRect& area) {
    int least = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            least = std::min(least, QColor(image.pixel(x, y)).lightness());
        }
    }
    return least;
}

}  // namespace

class ListAndLogLookTest : public QObject {
    Q_OBJECT

  private:
    test::ProgramFolder folder_;
    std::unique_ptr<test::RunningProgram> running_;

    shell::MainWindow& window() { return running_->program->mainWindow(); }
    void fill(int rows) {
        std::vector<ItemListRow> filled;
        for (int i = 1; i <= rows; ++i) {
            filled.push_back({"item " + std::to_string(i), "", "", std::to_string(1000 + i)});
        }
        running_->program->itemList().replaceAll(std::move(filled));
        window().collectionPage()->model()->flushNow();
    }

  private slots:
    void init() {
        running_ = std::make_unique<test::RunningProgram>(folder_);
        QVERIFY(running_->program->start());
    }
    void cleanup() { running_.reset(); }

    void aDisabledMenuEntryIsDrawnFaint() {
        fill(2);  // rows but none selected: the row entries are off, the list entries on
        QMenu* menu = window().collectionPage()->listOperations()->listMenu();
        QAction* off = nullptr;
        QAction* on = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("复制宝贝地址")) {
                off = action;
            } else if (action->text() == QStringLiteral("导出宝贝列表")) {
                on = action;
            }
        }
        QVERIFY(off && on);
        QVERIFY(!off->isEnabled() && on->isEnabled());
        menu->popup(window().mapToGlobal(QPoint(100, 100)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage drawn = menu->grab().toImage();
        menu->hide();
        const int offText = darkest(drawn, menu->actionGeometry(off));
        const int onText = darkest(drawn, menu->actionGeometry(on));
        QVERIFY2(offText > onText + 40,
                 qPrintable(QStringLiteral("disabled %1, enabled %2").arg(offText).arg(onText)));
    }

    void clearingMoreRowsThanInSightAsksFirst() {
        test::clickEntry(*running_->program, 2);  // the collection page, its list in sight
        auto* view = test::child<QTableView>(window(), "itemListView");
        const int inSight =
            view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
        QVERIFY(inSight > 2);
        struct Case {
            const char* name;
            int rows;
            std::deque<int> answers;  // 0 清空, 1 取消
            bool asked;
            bool cleared;
        };
        const Case cases[] = {
            {"a screenful: no question", inSight, {}, false, true},
            {"more, cancelled", inSight + 1, {1}, true, false},
            {"more, closed", 5000, {}, true, false},
            {"more, confirmed", 5000, {0}, true, true},
        };
        for (const Case& c : cases) {
            fill(c.rows);
            running_->desktop.questions.clear();
            running_->desktop.choiceAnswers = c.answers;
            QTest::mouseClick(test::child<QPushButton>(window(), "clearButton"), Qt::LeftButton);
            QVERIFY2(running_->desktop.questions.size() == (c.asked ? 1u : 0u), c.name);
            if (c.asked) {
                QVERIFY2(running_->desktop.questions[0].text.contains(QString::number(c.rows)),
                         c.name);
            }
            QVERIFY2(running_->program->itemList().size() ==
                         (c.cleared ? 0u : static_cast<std::size_t>(c.rows)),
                     c.name);
        }
    }

    void aLongLogLineWrapsInsideTheBox() {
        ActivityLog log;
        shell::ActivityLogView view(log);
        view.resize(300, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A failure's reason with a long path: it must be read to its end.
        log.append("2026-12-16 10:00:00  CSV文件写入失败，请检查保存路径："_gbk +
                   std::string(3, '/') + std::string(120, 'd') + "/shop.csv\r\n");
        log.append("next\r\n");
        view.flushNow();
        const QImage drawn = view.viewport()->grab().toImage();
        const int height = view.fontMetrics().lineSpacing();
        // Two lines, but text on the third row: the long line goes on there.
        QVERIFY(darkest(drawn, QRect(0, 2 + 2 * height, drawn.width(), height)) < 128);
        QCOMPARE(view.lineCount(), std::size_t{2});
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, 2 + height + height / 2));
        QVERIFY(view.selectedText().endsWith(QStringLiteral("/shop.csv")));  // the same line
        QVERIFY(!view.horizontalScrollBar()->isVisible());
    }
};

QTEST_MAIN(ListAndLogLookTest)
#include "list_and_log_look_test.moc"
