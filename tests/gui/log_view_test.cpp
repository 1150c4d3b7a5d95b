// The log box on the collection page: lines from many threads, the newest kept with the reader's
// place, and whole lines selected and copied.

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <thread>

#include "common/activity_log.h"
#include "common/gbk_literal.h"
#include "shell/activity_log_view.h"
#include "support/list_page_fixture.h"

using namespace quill;

// Feeds lines into the activity log and checks what the log box makes of them. The first test uses
// the running program's own log and box; the other two build a private pair, so that only their
// own lines are in it. Lines may be appended from any thread, while the view takes them over on
// the GUI thread, either through the event loop or at once through flushNow().
class LogViewTest : public QObject, private test::ListPageFixture {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(startProgram()); }
    void cleanup() { endProgram(); }

    void theLogTakesManyLinesFromManyThreads() {
        auto* log = window().collectionPage()->logView();
        std::vector<std::thread> writers;
        // Four writers with 25000 lines each give the 100000 expected below. The view drops lines
        // beyond kMaxLines, so that limit must not be lower than this total.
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
        // The log is declared before the view that reads it, so it is destroyed after the view.
        ActivityLog log;
        shell::ActivityLogView view(log);
        view.resize(400, 120);
        view.show();
        QScrollBar* bar = view.verticalScrollBar();
        const std::size_t max = shell::ActivityLogView::kMaxLines;
        // Five places are left free, so the 22 lines appended later overrun the limit by 17.
        for (std::size_t i = 0; i < max - 5; ++i) {
            log.append(std::to_string(i) + "\r\n");
        }
        view.flushNow();
        QCOMPARE(bar->value(), bar->maximum());  // at the end it follows new lines
        bar->setValue(1000);                     // the user reads older lines
        const QString read = view.lineText(1000);
        // One append can carry several lines: this one counts as two.
        log.append("two\r\nlines\r\n");
        for (std::size_t i = 0; i < 20; ++i) {
            log.append("new " + std::to_string(i) + "\r\n");
        }
        view.flushNow();
        QCOMPARE(view.lineCount(), max);
        // Lines "0" to "16" were dropped. The newest 22 sit at the end: "two" at max - 22, "lines"
        // at max - 21, then "new 0" to "new 19".
        QCOMPARE(view.lineText(0), QStringLiteral("17"));  // the oldest went first
        QCOMPARE(view.lineText(max - 22), QStringLiteral("two"));
        QCOMPARE(view.lineText(max - 21), QStringLiteral("lines"));
        QCOMPARE(view.lineText(max - 1), QStringLiteral("new 19"));
        // The bar counts in lines, so its value serves as a line index. Line "1000" now stands at
        // index 983, and the bar must have moved with it for the reader to see the same text.
        QCOMPARE(view.lineText(static_cast<std::size_t>(bar->value())), read);
        // Back at the end, the view must follow new lines again.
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
        // Aims at the middle of a line, counted from 0. This holds only while the view is not
        // scrolled, so the five lines must fit into its height.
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
        // Five selected lines hold four line breaks: the breaks stand between lines, with none
        // after the last.
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.selectedText().count(QLatin1Char('\n')), 4);
    }
};

QTEST_MAIN(LogViewTest)
#include "log_view_test.moc"
