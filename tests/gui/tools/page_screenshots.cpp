// Renders the main window on each of its pages, and the small windows, to PNG files:
//     quillmor_page_screenshots --home DIR OUTPUT_FOLDER
// DIR is a program folder with options/app2.xml. The list and the log get a few demo rows.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "common/gbk_literal.h"
#include "shell/address_box.h"
#include "shell/collection_page.h"
#include "shell/completion_window.h"
#include "shell/exit_confirm_window.h"
#include "shell/header_bar.h"
#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/splash_window.h"
#include "support/program_fixture.h"

using namespace quill;

namespace {

void save(QWidget& widget, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

void demoContent(shell::Program& program) {
    for (int i = 1; i <= 12; ++i) {
        program.itemList().append(
            {"2024春季新款 纯棉连衣裙 修身显瘦 第"_gbk + std::to_string(i) + "款"_gbk,
             std::to_string(100 + i * 7) + ".00",
             "http://item.taobao.com/item.htm?id=" + std::to_string(520000000 + i),
             std::to_string(520000000 + i)});
    }
    program.activityLog().appendTimed("  共搜索到：12 个宝贝，1 页\r\n"_gbk);
    program.activityLog().appendTimed("线程：1  开始下载 第：1/12 个宝贝:2024春季新款\r\n"_gbk);
    program.activityLog().appendTimed(" 线程：1 第：1/12 个宝贝 下载完成！\r\n"_gbk);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "--home") {
        std::fputs("Usage: quillmor_page_screenshots --home DIR OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const QString output = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(output);

    test::ScriptedDesktop desktop;
    shell::Program program(QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toStdString(),
                           desktop, [] {});
    QObject::connect(&program, &shell::Program::splashCreated, [&](shell::SplashWindow* splash) {
        QObject::connect(splash, &shell::SplashWindow::progressChanged, [splash, &output](int v) {
            if (v == 65) {
                save(*splash, output, QStringLiteral("splash"));
            }
        });
    });
    if (!program.start()) {
        std::fputs("the program did not start (options/app2.xml?)\n", stderr);
        return 1;
    }
    demoContent(program);
    shell::MainWindow& window = program.mainWindow();
    QTest::qWait(400);  // the bundled pages and the list's first batch
    save(window, output, QStringLiteral("page-start"));
    test::clickEntry(program, 4);
    window.collectionPage()->addressBox()->setText(QStringLiteral("http://shop12345.taobao.com/"));
    QTest::qWait(100);
    save(window, output, QStringLiteral("page-collection"));
    test::clickEntry(program, 5);
    save(window, output, QStringLiteral("page-settings"));
    test::clickEntry(program, 6);
    QTest::qWait(100);
    save(window, output, QStringLiteral("page-help"));

    program.completionWindow().showCounts({12, 10, 2});
    save(program.completionWindow(), output, QStringLiteral("completion"));
    program.completionWindow().close();
    program.exitConfirmWindow().openConfirmation();
    save(program.exitConfirmWindow(), output, QStringLiteral("exit-confirmation"));
    program.exitConfirmWindow().reject();
    return 0;
}
