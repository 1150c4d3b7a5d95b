// The list on the collection page: rows arriving from other threads in bursts, the list
// buttons and "列表菜单".

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>
#include <thread>

#include "common/activity_log.h"
#include "common/gbk_literal.h"
#include "shell/activity_log_view.h"
#include "shell/collection_page.h"
#include "shell/item_list_model.h"
#include "shell/list_operations.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"

using namespace quill;

class ListViewTest : public QObject {
    Q_OBJECT

  private:
    test::ProgramFolder folder_;
    std::unique_ptr<test::RunningProgram> running_;

    shell::MainWindow& window() { return running_->program->mainWindow(); }
    ItemList& list() { return running_->program->itemList(); }
    QTableView* view() { return test::child<QTableView>(window(), "itemListView"); }
    QString rowCount() { return test::child<QLabel>(window(), "rowCountLabel")->text(); }
    shell::ListOperations* operations() { return window().collectionPage()->listOperations(); }
    void press(const char* name) {
        QTest::mouseClick(test::child<QPushButton>(window(), name), Qt::LeftButton);
    }
    void selectRows(std::initializer_list<int> rows) {
        view()->clearSelection();
        for (int row : rows) {
            view()->selectionModel()->select(
                view()->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void fill(std::vector<ItemListRow> rows) {
        list().replaceAll(std::move(rows));
        window().collectionPage()->model()->flushNow();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const ItemListRow& row : list().rows()) {
            out.push_back(row.name);
        }
        return out;
    }

  private slots:
    void init() {
        running_ = std::make_unique<test::RunningProgram>(folder_);
        QVERIFY(running_->program->start());
    }
    void cleanup() { running_.reset(); }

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
            QCoreApplication::processEvents();
            if (list().size() > 0) {
                selectRows({0});
                operations()->deleteSelected();
            }
        }
        first.join();
        second.join();
        QTRY_COMPARE(rowCount(), QString::number(list().size()));
        const auto rows = list().rows();
        QCOMPARE(view()->model()->rowCount(), static_cast<int>(rows.size()));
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
            fill({{"a", "", "", "1"}, {"b", "", "", "2"}, {"c", "", "", "3"}, {"d", "", "", "4"}});
            c.change(list());
            QStringList shown;
            for (int row = 0; row < view()->model()->rowCount(); ++row) {
                shown << view()->model()->index(row, 0).data().toString();
            }
            QVERIFY2(shown == c.shown, c.name);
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

    void theLogTakesManyLinesFromManyThreads() {
        auto* log = window().collectionPage()->logView();
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([this] {
                for (int i = 0; i < 25000; ++i) {
                    running_->program->activityLog().append("line " + std::to_string(i) + "\r\n");
                }
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
        QTRY_COMPARE(log->lineCount(), std::size_t{100000});
    }

    void theLogKeepsTheNewestLinesAndTheReadersPlace() {
        ActivityLog log;
        shell::ActivityLogView view(log);
        view.resize(400, 120);
        view.show();
        QScrollBar* bar = view.verticalScrollBar();
        const std::size_t max = shell::ActivityLogView::kMaxLines;
        for (std::size_t i = 0; i < max - 5; ++i) {
            log.append(std::to_string(i) + "\r\n");
        }
        view.flushNow();
        QCOMPARE(bar->value(), bar->maximum());  // at the end it follows new lines
        bar->setValue(1000);                     // the user reads older lines
        const QString read = view.lineText(1000);
        log.append("two\r\nlines\r\n");
        for (std::size_t i = 0; i < 20; ++i) {
            log.append("new " + std::to_string(i) + "\r\n");
        }
        view.flushNow();
        QCOMPARE(view.lineCount(), max);
        QCOMPARE(view.lineText(0), QStringLiteral("17"));  // the oldest went first
        QCOMPARE(view.lineText(max - 22), QStringLiteral("two"));
        QCOMPARE(view.lineText(max - 21), QStringLiteral("lines"));
        QCOMPARE(view.lineText(max - 1), QStringLiteral("new 19"));
        QCOMPARE(view.lineText(static_cast<std::size_t>(bar->value())), read);
        bar->setValue(bar->maximum());
        log.append("last\r\n");
        view.flushNow();
        QCOMPARE(bar->value(), bar->maximum());
    }

    void logLinesAreSelectedAndCopiedWhole() {
        ActivityLog log;
        shell::ActivityLogView view(log);
        view.resize(400, 200);
        view.show();
        for (const char* line : {"one", "two", "three", "four"}) {
            log.append(std::string("2026-12-16 10:00:00  ") + line + "\r\n");
        }
        log.append("春装 下载完成！\r\n"_gbk);
        view.flushNow();
        QCOMPARE(view.selectedText(), QString());
        const int height = view.fontMetrics().lineSpacing();
        const auto clickLine = [&](int line, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                              QPoint(10, line * height + height / 2));
        };
        clickLine(1, {});
        QCOMPARE(view.selectedText(), QStringLiteral("2026-12-16 10:00:00  two"));
        clickLine(4, Qt::ShiftModifier);
        clickLine(20, Qt::ShiftModifier);  // below the last line: up to the last line
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("2026-12-16 10:00:00  two\n2026-12-16 10:00:00  three\n"
                                "2026-12-16 10:00:00  four\n春装 下载完成！"));
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.selectedText().count(QLatin1Char('\n')), 4);
    }

    void deleteRemovesTheSelectedRowsAlone() {
        // Two items of one title, as in one shop: the lower one selected goes, not the upper.
        fill({{"Dress", "1", "a", "1"}, {"coat", "2", "b", "2"}, {"Dress", "3", "c", "3"}});
        selectRows({2});
        press("deleteButton");
        QCOMPARE(list().rows(),
                 (std::vector<ItemListRow>{{"Dress", "1", "a", "1"}, {"coat", "2", "b", "2"}}));
        fill({{"Dress", "1", "a", "1"}, {"coat", "2", "b", "2"}, {"Dress", "3", "c", "3"}});
        selectRows({0, 2});
        press("deleteButton");
        QCOMPARE(names(), (std::vector<std::string>{"coat"}));
        QCOMPARE(rowCount(), QStringLiteral("1"));
        view()->clearSelection();
        press("deleteButton");  // nothing selected: nothing removed
        QCOMPARE(rowCount(), QStringLiteral("1"));
        press("clearButton");
        QCOMPARE(rowCount(), QStringLiteral("0"));
        QVERIFY(list().rows().empty());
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
            QVERIFY2(enabled("importButton"), c.name);
            QVERIFY2(entry(QStringLiteral("用IE打开宝贝链接")) == c.rowThings, c.name);
            QVERIFY2(entry(QStringLiteral("删除选中宝贝")) == c.rowThings, c.name);
            QVERIFY2(entry(QStringLiteral("用EXCEL打开宝贝列表")) == c.listThings, c.name);
            QVERIFY2(entry(QStringLiteral("导出宝贝列表")) == c.listThings, c.name);
        }
        // The last row deleted: nothing left to delete, clear or start.
        selectRows({0, 1});
        press("deleteButton");
        QVERIFY(!enabled("deleteButton"));
        QVERIFY(!enabled("clearButton"));
        QVERIFY(!enabled("startButton"));
    }

    void theDeleteKeyRemovesTheSelectedRows() {
        fill({{"a", "", "", "1"}, {"b", "", "", "2"}, {"c", "", "", "3"}});
        test::clickEntry(*running_->program, 2);
        QApplication::setActiveWindow(&window());
        view()->setFocus();
        QTRY_VERIFY(view()->hasFocus());
        selectRows({0, 2});
        QTest::keyClick(view(), Qt::Key_Delete);
        QCOMPARE(names(), (std::vector<std::string>{"b"}));
    }

    void allFourColumnsShowAndDraggedWidthsStay() {
        const ItemListRow row{"2024春季新款 纯棉连衣裙 修身显瘦 韩版中长款 大码女装 包邮"_gbk,
                              "1288.00", "http://item.taobao.com/item.htm?id=520000000001",
                              "520000000001"};
        fill({row, row});
        test::clickEntry(*running_->program, 2);
        QHeaderView* header = view()->horizontalHeader();
        QTRY_VERIFY(header->sectionSize(0) > 0);
        QCoreApplication::sendPostedEvents();
        const int room = view()->viewport()->width();
        for (int column = 0; column < 4; ++column) {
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

    void exportThenImportGivesTheSameRows() {
        const std::vector<ItemListRow> rows{{"春装"_gbk, "", "http://item/1", "1"},
                                            {"coat", "9.50", "http://item/2", "2"}};
        fill(rows);
        const QString file = folder_.file(QStringLiteral("list.txt"));
        running_->desktop.fileAnswers = {file};
        press("exportButton");
        QCOMPARE(running_->desktop.fileFilters.last(), QStringLiteral("宝贝列表文件(*.txt)"));
        QCOMPARE(running_->desktop.messages.back().text, QStringLiteral("宝贝列表已经成功导出！"));
        QCOMPARE(running_->desktop.messages.back().caption, QStringLiteral("信息："));

        press("clearButton");
        running_->desktop.fileAnswers = {file};
        press("importButton");
        QCOMPARE(list().rows(), rows);
        QCOMPARE(rowCount(), QStringLiteral("2"));
        QCOMPARE(running_->desktop.messages.back().text, QStringLiteral("已经成功导入宝贝列表！"));
        QCOMPARE(running_->desktop.messages.back().caption, QStringLiteral("温馨提示："));

        const std::size_t shown = running_->desktop.messages.size();
        press("clearButton");
        press("exportButton");  // empty list: no dialog, no message
        QCOMPARE(running_->desktop.messages.size(), shown);
    }

    void importOfAFileWithoutRowsSaysOnlyThatAndKeepsTheList_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\r\n", 18);
        QTest::newRow("no line of four fields")
            << QByteArray("# spring\r\ncoat||2||9.50\r\nitem.example/item.htm?id=3\r\n");
    }
    void importOfAFileWithoutRowsSaysOnlyThatAndKeepsTheList() {
        QFETCH(QByteArray, bytes);
        const std::vector<ItemListRow> rows{{"coat", "9.50", "http://item/2", "2"}};
        fill(rows);
        const QString file = folder_.file(QStringLiteral("nothing.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
        out.close();

        const std::size_t shown = running_->desktop.messages.size();
        running_->desktop.fileAnswers = {file};
        running_->desktop.choiceAnswers = {0};
        press("importButton");
        QCOMPARE(running_->desktop.messages.size(), shown + 1);
        QCOMPARE(running_->desktop.messages.back().text,
                 QStringLiteral("宝贝列表中没有宝贝：") + file);
        QCOMPARE(list().rows(), rows);
    }

    void importOverRowsAsksWhetherToReplaceOrAdd() {
        const QString file = folder_.file(QStringLiteral("more.txt"));
        fill({{"b", "", "http://item/2", "2"}, {"c", "", "http://item/3", "3"}});
        running_->desktop.fileAnswers = {file};
        press("exportButton");
        struct Case {
            const char* name;
            int answer;
            std::vector<std::string> names;
            bool saysListed;
        };
        const Case cases[] = {
            {"replace", 0, {"b", "c"}, false},
            {"add: b is listed already", 1, {"a", "b", "c"}, true},
            {"cancel", 2, {"a", "b"}, false},
            {"closed", -1, {"a", "b"}, false},
        };
        for (const Case& c : cases) {
            fill({{"a", "", "http://item/1", "1"}, {"b", "", "http://item/2", "2"}});
            running_->desktop.questions.clear();
            running_->desktop.messages.clear();
            running_->desktop.fileAnswers = {file};
            running_->desktop.choiceAnswers = {c.answer};
            press("importButton");
            QVERIFY2(running_->desktop.questions.size() == 1, c.name);
            QVERIFY(running_->desktop.questions[0].text.contains(QStringLiteral("2 个宝贝")));
            QVERIFY2(names() == c.names, c.name);
            const bool imported = c.answer == 0 || c.answer == 1;
            QVERIFY2(running_->desktop.messages.size() == (imported ? 1u : 0u), c.name);
            QVERIFY2(imported == false ||
                         running_->desktop.messages[0].text.contains(
                             QStringLiteral("已在列表中的 1 个宝贝没有重复添加")) == c.saysListed,
                     c.name);
        }
    }

    void listMenuItemsAndTheirOperations() {
        QStringList texts;
        for (QAction* action : operations()->listMenu()->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(texts, (QStringList{"导出宝贝列表", "用IE打开宝贝链接", "用EXCEL打开宝贝列表", "-",
                                     "复制宝贝地址", "复制宝贝名称", "删除选中宝贝", "-"}));

        fill({{"first", "", "http://item.taobao.com/item.htm?id=1", "1"},
              {"second", "", "file:///etc/passwd", "2"}});
        operations()->copyName();  // no current row: the empty text
        QCOMPARE(QApplication::clipboard()->text(), QString());
        selectRows({0});
        operations()->copyAddress();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("http://item.taobao.com/item.htm?id=1"));
        operations()->copyName();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first"));
        operations()->openAddress();
        QCOMPARE(running_->desktop.opened.size(), 1u);
        QCOMPARE(running_->desktop.opened[0].toString(),
                 QStringLiteral("http://item.taobao.com/item.htm?id=1"));

        selectRows({1});  // not a web address: refused with a message
        operations()->openAddress();
        QCOMPARE(running_->desktop.opened.size(), 1u);
        QCOMPARE(running_->desktop.messages.size(), 1u);

        QSignalSpy written(operations(), &shell::ListOperations::spreadsheetDone);
        operations()->openInSpreadsheet();
        QTRY_COMPARE(written.count(), 1);
        QVERIFY(written.at(0).at(1).toBool());
        QCOMPARE(running_->desktop.opened.back(),
                 QUrl::fromLocalFile(folder_.file(QStringLiteral("temp.xlsx"))));
    }

    void withoutABrowserOrSpreadsheetProgramTheSellerIsToldWhatAndWhere() {
        running_->desktop.openSucceeds = false;
        const QString address = QStringLiteral("http://item.taobao.com/item.htm?id=1");
        fill({{"first", "", address.toStdString(), "1"}});
        selectRows({0});
        operations()->openAddress();
        QCOMPARE(running_->desktop.messages.size(), 1u);
        QVERIFY(running_->desktop.messages[0].text.contains(QStringLiteral("浏览器")));
        QVERIFY(running_->desktop.messages[0].text.endsWith(address));
        QVERIFY(running_->desktop.messages[0].selectable);  // to be copied into a browser

        QSignalSpy written(operations(), &shell::ListOperations::spreadsheetDone);
        operations()->openInSpreadsheet();
        QTRY_COMPARE(written.count(), 1);
        QCOMPARE(running_->desktop.messages.size(), 2u);
        QVERIFY(running_->desktop.messages[1].text.contains(QStringLiteral("表格程序")));
        QVERIFY(
            running_->desktop.messages[1].text.endsWith(folder_.file(QStringLiteral("temp.xlsx"))));
        QVERIFY(running_->desktop.messages[1].selectable);
    }
};

QTEST_MAIN(ListViewTest)
#include "list_view_test.moc"
