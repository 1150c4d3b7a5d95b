/*
 * Prepares a temporary program folder, starts a program on it and drives its window with mouse
 * events. The folder's files have to be written before the program that should read them is
 * started. A running program is tied to its scripted desktop and end-request counter, which live
 * in the same object.
 */
#include "support/program_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "shell/collection_page.h"
#include "shell/header_bar.h"
#include "shell/item_list_model.h"
#include "shell/main_window.h"

namespace quill::test {

ProgramFolder::ProgramFolder(bool withCredentials) {
    // write() opens files without creating folders, so options has to exist before the first file
    // goes into it.
    QDir(dir_.path()).mkpath(QStringLiteral("options"));
    if (withCredentials) {
        write(QStringLiteral("options/app2.xml"),
              "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<apps><app appkey=\"12345678\" "
              "appsecret=\"0123456789abcdef0123456789abcdef\"/></apps>\r\n");
    }
}

std::string ProgramFolder::path() const {
    return dir_.path().toStdString();
}

QString ProgramFolder::file(const QString& relative) const {
    return dir_.filePath(relative);
}

void ProgramFolder::write(const QString& relative, const QByteArray& bytes) const {
    QFile out(file(relative));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(bytes);
    }
}

void ProgramFolder::pointAt(const std::string& serverAddress) const {
    // Cuts the 7 characters of the scheme without checking them: item_host gets just
    // localhost:8080 where gateway keeps the full address. A string shorter than 7 makes substr
    // throw.
    const std::string host = serverAddress.substr(std::string("http://").size());
    write(QStringLiteral("options/endpoints.ini"),
          QByteArray::fromStdString("[ENDPOINTS]\r\ngateway=" + serverAddress +
                                    "/router/rest?\r\nitem_host=" + host + "\r\n"));
}

RunningProgram::RunningProgram(const ProgramFolder& folder)
    : program(std::make_unique<shell::Program>(folder.path(), desktop, [this] { ++endRequests; })) {
}

RunningProgram::~RunningProgram() = default;

void clickAt(QWidget* widget, QPoint position) {
    QTest::mouseMove(widget, position);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, position);
}

void clickEntry(shell::Program& program, int number) {
    shell::HeaderBar* bar = program.mainWindow().headerBar();
    clickAt(bar, shell::HeaderBar::entryRect(number).center().toPoint());
}

void addSandboxItems(RunningProgram& running, const std::string& itemHost, int first, int last) {
    for (int k = first; k <= last; ++k) {
        // The LL literal makes the sum 64-bit, as these ids do not fit in 32 bits: k = 3 gives
        // 41000000003.
        const std::string id = std::to_string(41000000000LL + k);
        running.program->itemList().append(
            {"item " + std::to_string(k), "1.00", "http://" + itemHost + "/item.htm?id=" + id, id});
    }
    running.program->mainWindow().collectionPage()->model()->flushNow();  // rows in sight
}

}  // namespace quill::test
