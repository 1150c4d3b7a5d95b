// The list's files and "列表菜单" on the collection page: export and import, what an import over
// rows asks, the menu's entries, and a seller without a browser or spreadsheet program.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "common/gbk_literal.h"
#include "support/list_page_fixture.h"

using namespace quill;

// Works the collection page's buttons and list operations and compares the list, the clipboard and
// what the seller was shown. The fixture starts a program before each test and ends it afterwards,
// and lends the helpers that fill, press and read. The program's desktop object takes the answers
// to file dialogs and questions and records messages, questions and opened addresses. Answers must
// therefore be set before the press that asks for them, and the records are read after it.
class ListMenuTest : public QObject, private test::ListPageFixture {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(startProgram()); }
    void cleanup() { endProgram(); }

    void exportThenImportGivesTheSameRows() {
        // A Chinese name and an empty price in the first row, a plain name with a price in the
        // second: both must come back from the file unchanged.
        const std::vector<ItemListRow> rows{{"春装"_gbk, "", "http://item/1", "1"},
                                            {"coat", "9.50", "http://item/2", "2"}};
        fill(rows);
        const QString file = folder_.file(QStringLiteral("list.txt"));
        running_->desktop.fileAnswers = {file};
        press("exportButton");
        QCOMPARE(running_->desktop.fileFilters.last(), QStringLiteral("宝贝列表文件(*.txt)"));
        QCOMPARE(running_->desktop.messages.back().text, QStringLiteral("宝贝列表已经成功导出！"));
        QCOMPARE(running_->desktop.messages.back().caption, QStringLiteral("信息："));

        // The list must be empty before the import, since an import over rows asks a question and
        // no answer is set for one here.
        press("clearButton");
        running_->desktop.fileAnswers = {file};
        press("importButton");
        QCOMPARE(list().rows(), rows);
        QCOMPARE(rowCount(), QStringLiteral("2"));
        QCOMPARE(running_->desktop.messages.back().text, QStringLiteral("已经成功导入宝贝列表！"));
        QCOMPARE(running_->desktop.messages.back().caption, QStringLiteral("温馨提示："));

        // Counted before both presses, so neither the clearing nor the export of the empty list
        // may add a message.
        const std::size_t shown = running_->desktop.messages.size();
        press("clearButton");
        press("exportButton");  // empty list: no dialog, no message
        QCOMPARE(running_->desktop.messages.size(), shown);
    }

    // Qt Test runs this first, then the test of the same name once for each row added here, with
    // init() and cleanup() around each run.
    void importOfAFileWithoutRowsSaysOnlyThatAndKeepsTheList_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the bytes contain zeros: without it the array would end at
        // the first one, after 8 bytes instead of 18.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\r\n", 18);
        // The second line splits at "||" into three fields, the other two lines into one, so none
        // makes a row.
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
        // Closing writes out what is still buffered; the import then reads the complete file.
        out.close();

        const std::size_t shown = running_->desktop.messages.size();
        running_->desktop.fileAnswers = {file};
        // 0 means replace, the one answer that could cost the seller the rows. Even with it set,
        // the list must stay as it was.
        running_->desktop.choiceAnswers = {0};
        press("importButton");
        QCOMPARE(running_->desktop.messages.size(), shown + 1);
        QCOMPARE(running_->desktop.messages.back().text,
                 QStringLiteral("宝贝列表中没有宝贝：") + file);
        QCOMPARE(list().rows(), rows);
    }

    void importOverRowsAsksWhetherToReplaceOrAdd() {
        const QString file = folder_.file(QStringLiteral("more.txt"));
        // The export turns these two rows into the file that each case below imports; b is also in
        // the list by then, c is not.
        fill({{"b", "", "http://item/2", "2"}, {"c", "", "http://item/3", "3"}});
        running_->desktop.fileAnswers = {file};
        press("exportButton");
        struct Case {
            const char* name;
            int answer;
            std::vector<std::string> names;
            bool saysListed;
        };
        // The list holds a and b, the file b and c. Replacing leaves b, c; adding gives a, b, c
        // with one row skipped as listed already. Cancelling (2) or closing the question (-1)
        // leaves a, b.
        const Case cases[] = {
            {"replace", 0, {"b", "c"}, false},
            {"add: b is listed already", 1, {"a", "b", "c"}, true},
            {"cancel", 2, {"a", "b"}, false},
            {"closed", -1, {"a", "b"}, false},
        };
        for (const Case& c : cases) {
            fill({{"a", "", "http://item/1", "1"}, {"b", "", "http://item/2", "2"}});
            // The records grow through the whole test, so they are emptied for each case to make
            // the exact counts below hold.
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
            // The first half keeps messages[0] from being read when nothing was imported and the
            // record is empty. A replacement must not speak of skipped rows, though b was in the
            // old list too.
            QVERIFY2(imported == false ||
                         running_->desktop.messages[0].text.contains(
                             QStringLiteral("已在列表中的 1 个宝贝没有重复添加")) == c.saysListed,
                     c.name);
        }
    }

    void listMenuItemsAndTheirOperations() {
        // Separators become "-" so that one comparison checks the texts, their order and the
        // places of the lines, the one at the end included.
        QStringList texts;
        for (QAction* action : operations()->listMenu()->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(texts, (QStringList{"导出宝贝列表", "用IE打开宝贝链接", "用EXCEL打开宝贝列表", "-",
                                     "复制宝贝地址", "复制宝贝名称", "删除选中宝贝", "-"}));

        // The second row's address is a local file, to check below that it is not opened.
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
        // Still the one address opened before; the refusal shows up as the first message of this
        // test.
        QCOMPARE(running_->desktop.opened.size(), 1u);
        QCOMPARE(running_->desktop.messages.size(), 1u);

        // The spy must exist before the operation starts. The signal may come later, so
        // QTRY_COMPARE keeps the event loop running until it arrives or the time is up.
        QSignalSpy written(operations(), &shell::ListOperations::spreadsheetDone);
        operations()->openInSpreadsheet();
        QTRY_COMPARE(written.count(), 1);
        QVERIFY(written.at(0).at(1).toBool());
        QCOMPARE(running_->desktop.opened.back(),
                 QUrl::fromLocalFile(folder_.file(QStringLiteral("temp.xlsx"))));
    }

    void withoutABrowserOrSpreadsheetProgramTheSellerIsToldWhatAndWhere() {
        // From here on the desktop reports that opening failed, as on a computer with no program
        // for the address or file.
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
        // The signal comes even though nothing can open the file, and by then the message must
        // have been shown: its count is compared without waiting.
        QTRY_COMPARE(written.count(), 1);
        QCOMPARE(running_->desktop.messages.size(), 2u);
        QVERIFY(running_->desktop.messages[1].text.contains(QStringLiteral("表格程序")));
        // The message ends with the file's full path, so the seller can find it and open it
        // elsewhere.
        QVERIFY(
            running_->desktop.messages[1].text.endsWith(folder_.file(QStringLiteral("temp.xlsx"))));
        QVERIFY(running_->desktop.messages[1].selectable);
    }
};

QTEST_MAIN(ListMenuTest)
#include "list_menu_test.moc"
