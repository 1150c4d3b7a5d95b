// The header bar: where an entry is hit, when a click chooses, and what each entry does to
// the banner, the pages, the address label and box, and the intake mode.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "shell/address_box.h"
#include "shell/banner_strip.h"
#include "shell/collection_page.h"
#include "shell/exit_confirm_window.h"
#include "shell/header_bar.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"

using namespace quill;
using quill::IntakeMode;
using shell::HeaderBar;
using shell::Page;

// Drives the header bar of a running program with simulated mouse events and checks what follows
// in the main window. A fresh program is started before each test function and destroyed after it,
// so selection, page and typed addresses begin anew, while the folder belongs to the test object
// and is shared. Clicks go to the bar; the results are read back from the bar, the banner strip
// and the collection page's label and box. Spies on entryChosen tell a real choice from a click
// that the bar ignores.
class HeaderBarTest : public QObject {
    Q_OBJECT

  private:
    test::ProgramFolder folder_;
    // Declared after folder_, so it is destroyed first: the program never outlives the folder it
    // was given.
    std::unique_ptr<test::RunningProgram> running_;

    // These helpers look everything up through running_ on each call, so they hold only between
    // init() and cleanup(), and no pointer is kept from one program to the next.
    shell::MainWindow& window() { return running_->program->mainWindow(); }
    HeaderBar* bar() { return window().headerBar(); }
    shell::AddressBox* box() { return window().collectionPage()->addressBox(); }
    QString label() { return window().collectionPage()->addressLabel()->text(); }
    void choose(int number) { test::clickEntry(*running_->program, number); }

  private slots:
    // Qt Test calls this before each test function; a failing QVERIFY here keeps that function
    // from running.
    void init() {
        running_ = std::make_unique<test::RunningProgram>(folder_);
        QVERIFY(running_->program->start());
    }
    void cleanup() { running_.reset(); }

    void hitTestIsStrictAndIgnoresY() {
        struct Case {
            double x;
            int entry;
        };
        // Entry n lies strictly between 70(n-1)+5 and 70n: entry 2 between 75 and 140, entry 7
        // between 425 and 490. The edges carry a small tolerance: 5.00000001 still counts as the
        // edge 5 and hits nothing, while 5.000001 is inside entry 1.
        const Case cases[] = {
            {5.0, 0}, {5.00000001, 0}, {5.000001, 1}, {6, 1},   {69.9, 1}, {70.0, 0}, {72, 0},
            {75, 0},  {76, 2},         {349, 5},      {350, 0}, {355, 0},  {356, 6},  {425, 0},
            {426, 7}, {489.99999, 7},  {490, 0},      {600, 0}, {735, 0},  {-3, 0},
        };
        for (const Case& c : cases) {
            // Ten digits, because the default of six would print 5.00000001 and 5.000001 both as
            // 5.
            QVERIFY2(bar()->entryAt(c.x) == c.entry, qPrintable(QString::number(c.x, 'g', 10)));
        }
        // A release below the pictures still counts: y is not tested.
        QSignalSpy chosen(bar(), &HeaderBar::entryChosen);
        // x = 110 falls in entry 2. Entry 1 is selected at the start, so this click is a change
        // and sends the signal.
        test::clickAt(bar(), QPoint(110, 63));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 2);
    }

    void clicksInGapsAndRightOfTheLastEntryChooseNothing() {
        QSignalSpy chosen(bar(), &HeaderBar::entryChosen);
        // 2 lies before entry 1; 72, 142 and 352 lie in the gaps after entries 1, 2 and 5; 492 and
        // 700 lie beyond entry 7, which ends at 490.
        for (int x : {2, 72, 142, 352, 492, 700}) {
            test::clickAt(bar(), QPoint(x, 30));
        }
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(bar()->selectedEntry(), 1);
        QCOMPARE(window().currentPage(), Page::Start);
    }

    void theReleaseChoosesAndTheSelectedEntryDoesNothing() {
        QSignalSpy chosen(bar(), &HeaderBar::entryChosen);
        choose(1);  // selected from the start
        QCOMPARE(chosen.count(), 0);

        // Pressed in a gap, released over entry 5.
        QTest::mousePress(bar(), Qt::LeftButton, Qt::NoModifier, QPoint(72, 30));
        // Where the button went down does not matter: the entry under the release is the one
        // chosen.
        QTest::mouseRelease(bar(), Qt::LeftButton, Qt::NoModifier,
                            HeaderBar::entryRect(5).center().toPoint());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(bar()->selectedEntry(), 5);
        QCOMPARE(window().currentPage(), Page::Settings);
        QCOMPARE(window().bannerStrip()->text(), QStringLiteral("可以对采集的一些信息进行设置"));

        // Entry 5 is selected by now, so a second click on it must leave the count at 1.
        choose(5);
        QCOMPARE(chosen.count(), 1);
    }

    // Hover and press are separate states with 0 for none. The release ends the press at once,
    // while the hover lasts until the mouse moves off, here to x = 600, right of the last entry.
    void hoverAndPressFollowTheMouse() {
        QTest::mouseMove(bar(), HeaderBar::entryRect(3).center().toPoint());
        QCOMPARE(bar()->hoveredEntry(), 3);
        QTest::mousePress(bar(), Qt::LeftButton, Qt::NoModifier,
                          HeaderBar::entryRect(3).center().toPoint());
        QCOMPARE(bar()->pressedEntry(), 3);
        QTest::mouseRelease(bar(), Qt::LeftButton, Qt::NoModifier,
                            HeaderBar::entryRect(3).center().toPoint());
        QCOMPARE(bar()->pressedEntry(), 0);
        QTest::mouseMove(bar(), QPoint(600, 30));
        QCOMPARE(bar()->hoveredEntry(), 0);
    }

    void entriesSetPagesBannersLabelsAndModes() {
        struct Case {
            int entry;
            Page page;
            QString banner;
            QString label;
            QString box;
            IntakeMode mode;
        };
        // The order matters. Entries 6 and 1 have no address mode of their own, so they must leave
        // the label, hint and mode that entry 4 set just before them.
        const Case cases[] = {
            {2, Page::Collection, ":/banners/item.svg", "宝贝地址：", "请输入宝贝地址",
             IntakeMode::Item},
            {3, Page::Collection, ":/banners/list.svg", "列表地址：", "请输入列表地址",
             IntakeMode::List},
            {4, Page::Collection, ":/banners/shop.svg", "店铺地址：", "请输入店铺地址",
             IntakeMode::Shop},
            {6, Page::Help, ":/banners/help.svg", "店铺地址：", "请输入店铺地址", IntakeMode::Shop},
            {1, Page::Start, shell::startBanner(), "店铺地址：", "请输入店铺地址",
             IntakeMode::Shop},
        };
        for (const Case& c : cases) {
            choose(c.entry);
            QCOMPARE(window().currentPage(), c.page);
            QCOMPARE(window().bannerStrip()->picture(), c.banner);
            QCOMPARE(label(), c.label);
            QCOMPARE(box()->placeholderText(), c.box);
            QCOMPARE(window().intakeMode(), c.mode);
        }
        // Entry 1 was chosen last and shows a picture, so the strip has no text, unlike entry 5,
        // whose banner is text.
        QCOMPARE(window().bannerStrip()->text(), QString());
    }

    void eachModeKeepsItsTypedAddress() {
        // Before an entry is chosen the label reads differently from the one entry 2 sets, though
        // the hint is already that of the item mode.
        QCOMPARE(label(), QStringLiteral("商品地址："));
        QCOMPARE(box()->text(), QString());
        QCOMPARE(box()->placeholderText(), QStringLiteral("请输入宝贝地址"));
        choose(2);
        box()->setText(QStringLiteral("http://item.taobao.com/item.htm?id=1"));
        // A detour over the settings page must not lose what was typed.
        choose(5);
        choose(2);
        QCOMPARE(box()->text(), QStringLiteral("http://item.taobao.com/item.htm?id=1"));
        // The first visit to the list mode finds an empty box: the item address is not carried
        // over.
        choose(3);
        QCOMPARE(box()->text(), QString());
        QCOMPARE(box()->placeholderText(), QStringLiteral("请输入列表地址"));
        box()->setText(QStringLiteral("http://shop1.taobao.com/category-7.htm"));
        choose(2);
        QCOMPARE(box()->text(), QStringLiteral("http://item.taobao.com/item.htm?id=1"));
        choose(3);
        QCOMPARE(box()->text(), QStringLiteral("http://shop1.taobao.com/category-7.htm"));
    }

    void theHintIsNoTextToClear() {
        choose(4);
        window().activateWindow();
        test::clickAt(box(), QPoint(20, 10));
        QCOMPARE(box()->text(), QString());
        QCOMPARE(box()->placeholderText(), QStringLiteral("请输入店铺地址"));
        // A typed address must survive the same click that found only the hint before.
        box()->setText(QStringLiteral("http://shop1.taobao.com/"));
        test::clickAt(box(), QPoint(20, 10));
        QCOMPARE(box()->text(), QStringLiteral("http://shop1.taobao.com/"));
        box()->clear();
        // Sent straight to the box, so the check needs no real change of focus. Leaving an empty
        // box must not turn the hint into text.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box(), &out);
        QCOMPARE(box()->text(), QString());
    }

    void cancellingTheExitConfirmationSelectsThePageShowingAgain() {
        choose(2);
        // Made after choose(2), so it counts just the choices of entry 7.
        QSignalSpy chosen(bar(), &HeaderBar::entryChosen);
        shell::ExitConfirmWindow& confirm = running_->program->exitConfirmWindow();
        // "取 消", the window's close button and Escape all cancel.
        const std::function<void()> cancels[] = {
            [&] {
                QTest::mouseClick(test::child<QPushButton>(confirm, "exitCancelButton"),
                                  Qt::LeftButton);
            },
            [&] { confirm.close(); },
            [&] { QTest::keyClick(&confirm, Qt::Key_Escape); },
        };
        // Each round also relies on the one before: had the selection stayed on entry 7, the next
        // click on it would be ignored and the window would not open.
        for (const auto& cancel : cancels) {
            choose(7);
            QVERIFY(confirm.isVisible());
            QCOMPARE(confirm.windowTitle(), QStringLiteral("退出程序？"));
            QCOMPARE(confirm.windowModality(), Qt::ApplicationModal);
            QCOMPARE(window().currentPage(), Page::Collection);  // page and banner unchanged
            QCOMPARE(window().bannerStrip()->picture(), QStringLiteral(":/banners/item.svg"));
            cancel();
            QVERIFY(!confirm.isVisible());
            QCOMPARE(bar()->selectedEntry(), 2);
        }
        QCOMPARE(running_->endRequests, 0);
        QCOMPARE(chosen.count(),
                 3);  // each click on "退出系统" chose it; the cancels chose nothing
    }
};

// QTEST_MAIN supplies main(). The moc file is included after it because a class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(HeaderBarTest)
#include "header_bar_test.moc"
