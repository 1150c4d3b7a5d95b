// The list on the collection page: rows arriving from other threads in bursts, a shown row,
// deleting rows, the list buttons and the columns.

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <functional>
#include <thread>

#include "common/gbk_literal.h"
#include "support/list_page_fixture.h"

using namespace quill;

// Drives the item list and the table that shows it, and checks that the two end up agreeing.
// Changes go either straight into the list, from which the model takes them over in batches, or
// through the page's buttons, its menu and the Delete key. Other threads touch only the list;
// widgets stay on the thread that runs the tests. Qt Test calls init() and cleanup() around each
// test function and each data row, so the program is started and ended for every one. Where a test
// needs the table current at a known moment it calls flushNow(), otherwise it lets the event loop
// deliver the batch.
class ListViewTest : public QObject, private test::ListPageFixture {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(startProgram()); }
    void cleanup() { endProgram(); }

    void burstsFromOtherThreadsEndUpAsTheList() {
        // Two walkers append while the window deletes rows: the view must end up as the list.
        auto walker = [this](const std::string& prefix) {
            for (int i = 0; i < 5000; ++i) {
                list().append({prefix + std::to_string(i), "1.00", "http://x/", std::to_string(i)});
            }
        };
        std::thread first(walker, "a");
        std::thread second(walker, "b");
        for (int i = 0; i < 50; ++i) {
            // Running the event loop here lets batches reach the view while the walkers are still
            // appending, so row 0 is selected and deleted against a list that is moving.
            QCoreApplication::processEvents();
            if (list().size() > 0) {
                selectRows({0});
                operations()->deleteSelected();
            }
        }
        // The joins come before the first check because a failing check returns from the function,
        // and destroying a std::thread that is still joinable ends the process. They also fix the
        // list's size, which the next check reads again on each try.
        first.join();
        second.join();
        QTRY_COMPARE(rowCount(), QString::number(list().size()));
        const auto rows = list().rows();
        QCOMPARE(view()->model()->rowCount(), static_cast<int>(rows.size()));
        // Every 97th row is compared, which keeps the check short: of 10000 rows it looks at 104,
        // from row 0 to row 9991.
        for (std::size_t i = 0; i < rows.size(); i += 97) {
            QCOMPARE(view()->model()->index(static_cast<int>(i), 0).data().toString(),
                     QString::fromStdString(rows[i].name));
        }
    }

    void aShownRowShowsItsOwnRowUntilTheNextBatch() {
        // The model reads the list itself: between batches the list has moved on, and a shown
        // row must show its own row, or nothing once that row is gone, never its neighbour.
        struct Case {
            const char* name;
            std::function<void(ItemList&)> change;
            QStringList shown;  // the four shown rows before the batch
        };
        // The third case traces as a b c d, then a c d, then a c d e, then c d e. Until the batch
        // the model keeps four rows: the places of a and b turn blank, c and d stay where they
        // were, and e is not shown yet. After the batch the rows are c, d, e.
        const std::vector<Case> cases{
            {"appended",
             [](ItemList& l) {
                 l.append({"e", "", "", "5"});
             },
             {"a", "b", "c", "d"}},
            {"one removed", [](ItemList& l) { l.removeAt(1); }, {"a", "", "c", "d"}},
            {"removed, appended, removed",
             [](ItemList& l) {
                 l.removeAt(1);
                 l.append({"e", "", "", "5"});
                 l.removeAt(0);
             },
             {"", "", "c", "d"}},
            {"replaced",
             [](ItemList& l) {
                 l.replaceAll({{"x", "", "", "9"}});
             },
             {"", "", "", ""}},
        };
        for (const Case& c : cases) {
            // Each case must start from exactly these four rows, so this relies on fill()
            // replacing what the case before left.
            fill({{"a", "", "", "1"}, {"b", "", "", "2"}, {"c", "", "", "3"}, {"d", "", "", "4"}});
            c.change(list());
            QStringList shown;
            // The row count is the model's own, not the list's. Comparing the whole QStringList
            // therefore also proves that the model still reports four rows, even when the list has
            // shrunk to one.
            for (int row = 0; row < view()->model()->rowCount(); ++row) {
                shown << view()->model()->index(row, 0).data().toString();
            }
            QVERIFY2(shown == c.shown, c.name);
            // Takes the pending changes over at once, so the second reading does not depend on
            // when the event loop would deliver them.
            window().collectionPage()->model()->flushNow();
            QStringList after;
            for (int row = 0; row < view()->model()->rowCount(); ++row) {
                after << view()->model()->index(row, 0).data().toString();
            }
            QStringList expected;
            for (const std::string& name : names()) {
                expected << QString::fromStdString(name);
            }
            QVERIFY2(after == expected, c.name);
        }
    }

    // Qt Test runs this first and then calls the function of the same name without "_data" once
    // for each row. The numbers are row positions in the three-row list built there, counted from
    // 0.
    void deleteRemovesTheSelectedRowsAlone_data() {
        QTest::addColumn<QString>("how");  // the button pressed, or "Delete key"
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("left");  // the rows kept
        // Two items of one title, as in one shop: the lower one selected goes, not the upper.
        QTest::newRow("the lower of one title")
            << "deleteButton" << QList<int>{2} << QList<int>{0, 1};
        QTest::newRow("two rows") << "deleteButton" << QList<int>{0, 2} << QList<int>{1};
        QTest::newRow("nothing selected") << "deleteButton" << QList<int>{} << QList<int>{0, 1, 2};
        QTest::newRow("the Delete key") << "Delete key" << QList<int>{0, 2} << QList<int>{1};
        // Clearing ignores the selection: nothing is selected, yet no row is kept.
        QTest::newRow("clear") << "clearButton" << QList<int>{} << QList<int>{};
    }
    void deleteRemovesTheSelectedRowsAlone() {
        QFETCH(QString, how);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, left);
        // Rows 0 and 2 share the title "Dress" but differ in every other field. Deleting by title
        // would take row 0 when row 2 is selected, and the comparison of whole rows would show it.
        const std::vector<ItemListRow> rows{
            {"Dress", "1", "a", "1"}, {"coat", "2", "b", "2"}, {"Dress", "3", "c", "3"}};
        fill(rows);
        if (how == QStringLiteral("Delete key")) {
            test::clickEntry(*running_->program, 2);
            // A widget has keyboard focus only inside the active window, and activation can arrive
            // later through the event loop. Hence the window is activated first and the key is
            // sent only once the view reports focus.
            QApplication::setActiveWindow(&window());
            view()->setFocus();
            QTRY_VERIFY(view()->hasFocus());
            selectRows(selected);
            QTest::keyClick(view(), Qt::Key_Delete);
        } else {
            selectRows(selected);
            press(how.toUtf8().constData());
        }
        std::vector<ItemListRow> kept;
        for (int row : left) {
            // The expected rows are picked from the original data by position, so order counts
            // too: {0, 1} gives the first "Dress" and then "coat".
            kept.push_back(rows[static_cast<std::size_t>(row)]);
        }
        QCOMPARE(list().rows(), kept);
        QCOMPARE(rowCount(), QString::number(kept.size()));
    }

    void buttonsAndEntriesAreEnabledOnlyWhenTheyCanAct() {
        const auto enabled = [this](const char* name) {
            return test::child<QPushButton>(window(), name)->isEnabled();
        };
        const auto entry = [this](const QString& text) {
            for (QAction* action : operations()->listMenu()->actions()) {
                if (action->text() == text) {
                    return action->isEnabled();
                }
            }
            // An entry that is not in the menu counts as disabled. The last case expects each
            // entry enabled, so a renamed or lost one fails there.
            return false;
        };
        struct Case {
            const char* name;
            std::vector<ItemListRow> rows;
            bool select;
            bool rowThings;   // 删除, 用IE打开宝贝链接, 删除选中宝贝
            bool listThings;  // 清空, 导出列表, 开始采集, 用EXCEL打开宝贝列表
        };
        const std::vector<ItemListRow> two{{"a", "", "http://item/1", "1"},
                                           {"b", "", "http://item/2", "2"}};
        // Two conditions are told apart: things that act on a row need a selection, things that
        // act on the list need only a row in it. The middle case separates them.
        const Case cases[] = {
            {"empty", {}, false, false, false},
            {"rows, none selected", two, false, false, true},
            {"a row selected", two, true, true, true},
        };
        for (const Case& c : cases) {
            fill(c.rows);
            if (c.select) {
                selectRows({1});
            }
            QVERIFY2(enabled("deleteButton") == c.rowThings, c.name);
            for (const char* name : {"clearButton", "exportButton", "startButton"}) {
                QVERIFY2(enabled(name) == c.listThings, c.name);
            }
            // Importing is how an empty list gets filled, so this button is expected to be enabled
            // in all three cases.
            QVERIFY2(enabled("importButton"), c.name);
            QVERIFY2(entry(QStringLiteral("用IE打开宝贝链接")) == c.rowThings, c.name);
            QVERIFY2(entry(QStringLiteral("删除选中宝贝")) == c.rowThings, c.name);
            QVERIFY2(entry(QStringLiteral("用EXCEL打开宝贝列表")) == c.listThings, c.name);
            QVERIFY2(entry(QStringLiteral("导出宝贝列表")) == c.listThings, c.name);
        }
        // The last row deleted: nothing left to delete, clear or start.
        selectRows({0, 1});
        // The two rows are still those of the last case, so this press empties the list, and the
        // buttons must follow without another fill().
        press("deleteButton");
        QVERIFY(!enabled("deleteButton"));
        QVERIFY(!enabled("clearButton"));
        QVERIFY(!enabled("startButton"));
    }

    void allFourColumnsShowAndDraggedWidthsStay() {
        const ItemListRow row{"2024春季新款 纯棉连衣裙 修身显瘦 韩版中长款 大码女装 包邮"_gbk,
                              "1288.00", "http://item.taobao.com/item.htm?id=520000000001",
                              "520000000001"};
        fill({row, row});
        test::clickEntry(*running_->program, 2);
        QHeaderView* header = view()->horizontalHeader();
        // The columns get their widths only once the page has been laid out. The posted events are
        // then sent as well, so that no pending layout changes the widths during the measuring
        // below.
        QTRY_VERIFY(header->sectionSize(0) > 0);
        QCoreApplication::sendPostedEvents();
        const int room = view()->viewport()->width();
        for (int column = 0; column < 4; ++column) {
            // The position is relative to the viewport, so a column scrolled off to the left would
            // be negative. Together the two conditions mean that all four columns fit without
            // scrolling sideways.
            const int left = header->sectionViewportPosition(column);
            QVERIFY2(left >= 0 && left + header->sectionSize(column) <= room,
                     qPrintable(QString::number(column)));
        }
        QVERIFY(header->sectionSize(0) >= 150);  // the name keeps the room the others leave
        QVERIFY(header->sectionSize(3) >=
                QFontMetrics(view()->font()).horizontalAdvance(QStringLiteral("520000000001")));

        // A width the user drags stays through clearing, importing and new rows.
        header->resizeSection(2, 120);
        press("clearButton");
        fill({row});
        list().append(row);
        window().collectionPage()->model()->flushNow();
        QCOMPARE(header->sectionSize(2), 120);
    }
};

QTEST_MAIN(ListViewTest)
#include "list_view_test.moc"
