// Pictures of the desktop program doing real work, for the README:
//     quillmor_page_screenshots --home DIR --shop ADDRESS OUTPUT_FOLDER
// DIR is a program folder whose endpoints point at a running sandbox marketplace (its
// --write-home). The program starts, reads the vendor's news, walks the shop at ADDRESS into
// its list, adds one item the marketplace does not have, copies every item into
// DIR/out/shop.csv (pausing once on the way) and shows its completion window; each window is
// grabbed as it stands. The two small windows are grabbed from the screen with the window
// manager's title bar. Nothing else is put into the list or the log by hand.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <cstdio>
#include <functional>
#include <optional>

#include "common/gbk_literal.h"
#include "shell/address_box.h"
#include "shell/collection_page.h"
#include "shell/completion_window.h"
#include "shell/exit_confirm_window.h"
#include "shell/header_bar.h"
#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/splash_window.h"
#include "shell/start_page.h"
#include "support/program_fixture.h"

using namespace quill;

namespace {

bool savePicture(const QPixmap& picture, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The widget's own pixels.
bool save(QWidget& widget, const QString& folder, const QString& name) {
    QApplication::processEvents();
    return savePicture(widget.grab(), folder, name);
}

// The window as the screen shows it, with the frame the window manager draws around it.
bool saveFramed(QWidget& window, const QString& folder, const QString& name) {
    QTest::qWait(600);  // the window manager frames and paints it
    const QRect frame = window.frameGeometry();
    QScreen* screen = window.screen();
    return savePicture(screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()),
                       folder, name);
}

bool waitFor(const std::function<bool()>& done, int seconds, const char* what) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) {
            std::fprintf(stderr, "gave up waiting for %s\n", what);
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 || std::string(argv[1]) != "--home" || std::string(argv[3]) != "--shop") {
        std::fputs("Usage: quillmor_page_screenshots --home DIR --shop ADDRESS OUTPUT_FOLDER\n",
                   stderr);
        return 2;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const QString home = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const QString shop = QString::fromLocal8Bit(argv[4]);
    const QString output = QString::fromLocal8Bit(argv[5]);
    QDir().mkpath(output);
    QDir(home).mkpath(QStringLiteral("out"));

    // Message boxes are recorded, not shown: any of them means the work went wrong.
    test::ScriptedDesktop desktop;
    shell::Program program(home.toStdString(), desktop, [] {});
    bool saved = true;
    QObject::connect(&program, &shell::Program::splashCreated, [&](shell::SplashWindow* splash) {
        QObject::connect(splash, &shell::SplashWindow::progressChanged, [&, splash](int v) {
            if (v == 65) {
                saved &= save(*splash, output, QStringLiteral("splash"));
            }
        });
    });
    if (!program.start()) {
        std::fputs("the program did not start (no credentials from the sandbox?)\n", stderr);
        return 1;
    }
    shell::MainWindow& window = program.mainWindow();
    window.move(40, 40);
    shell::CollectionPage& page = *window.collectionPage();
    auto* news = window.startPage()->newsView();
    const QString bundledNews = news->toPlainText();
    if (!waitFor([&] { return news->toPlainText() != bundledNews; }, 20, "the vendor's news")) {
        return 1;
    }
    saved &= save(window, output, QStringLiteral("page-start"));

    // "店铺采集": the shop's address, "添加到列表", and the walk to its end.
    test::clickEntry(program, 4);
    page.addressBox()->setText(shop);
    auto* add = test::child<QPushButton>(window, "addToListButton");
    QTest::mouseClick(add, Qt::LeftButton);
    if (!waitFor([&] { return add->isEnabled() && program.itemList().size() > 0; }, 60,
                 "the shop walk")) {
        return 1;
    }
    // One item the marketplace no longer has, so that the completion window shows its
    // failure line.
    if (const std::optional<ItemListRow> first = program.itemList().rowAt(0)) {
        const std::string gone = "999999999";
        const std::size_t id = first->address.find("id=");
        program.itemList().append(
            {"已下架的宝贝"_gbk, first->price, first->address.substr(0, id) + "id=" + gone, gone});
    }
    QTest::qWait(300);  // the last rows' batch

    // The output path typed into the box, then "开始采集", a pause, and the run to its end.
    page.pathBox()->setText(QDir(home).filePath(QStringLiteral("out/shop.csv")));
    auto* pause = test::child<QPushButton>(window, "pauseButton");
    QTest::mouseClick(test::child<QPushButton>(window, "startButton"), Qt::LeftButton);
    if (!waitFor([&] { return pause->isEnabled(); }, 30, "the run's start")) {
        return 1;
    }
    QTest::mouseClick(pause, Qt::LeftButton);
    auto* paused = test::child<QLabel>(window, "pausedLabel");
    if (!waitFor([&] { return paused->isVisible(); }, 30, "the pause")) {
        return 1;
    }
    QTest::qWait(1500);  // the items under way end and the log says so
    saved &= save(window, output, QStringLiteral("page-collection-paused"));
    QTest::mouseClick(pause, Qt::LeftButton);
    if (!waitFor([&] { return program.completionWindow().isVisible(); }, 300, "the run")) {
        return 1;
    }
    if (!waitFor(
            [&] { return QFileInfo::exists(QDir(home).filePath(QStringLiteral("out/shop.csv"))); },
            60, "the CSV file")) {
        return 1;
    }
    QTest::qWait(300);
    saved &= save(window, output, QStringLiteral("page-collection"));
    saved &= saveFramed(program.completionWindow(), output, QStringLiteral("completion"));
    program.completionWindow().close();

    test::clickEntry(program, 5);
    saved &= save(window, output, QStringLiteral("page-settings"));
    test::clickEntry(program, 6);
    QTest::qWait(100);
    saved &= save(window, output, QStringLiteral("page-help"));

    test::clickEntry(program, 7);
    saved &= saveFramed(program.exitConfirmWindow(), output, QStringLiteral("exit-confirmation"));
    program.exitConfirmWindow().reject();

    for (const test::ShownMessage& message : desktop.messages) {
        std::fprintf(stderr, "the program said: %s\n", qPrintable(message.text));
    }
    return saved && desktop.messages.empty() ? 0 : 1;
}
