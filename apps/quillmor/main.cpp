// quillmor: the desktop program.

#include <QApplication>
#include <cstdio>
#include <string>

#include "common/program_folder.h"
#include "shell/desktop.h"
#include "shell/program.h"

namespace {

constexpr const char* kUsage =
    "Usage: quillmor [--home DIR]\n"
    "  --home DIR   use DIR instead of the program's folder (options/, the default output)\n"
    "  --help       show this text\n"
    "  --version    show the program's version\n";

// The program's folder: DIR of --home, else the executable's (or, for an installed copy, the
// user's data folder).
bool programFolder(int argc, char** argv, std::string& folder) {
    if (argc == 1) {
        folder = quill::resolveProgramFolder("");
        return true;
    }
    if (argc != 3 || std::string(argv[1]) != "--home" || argv[2][0] == '\0') {
        return false;
    }
    folder = quill::resolveProgramFolder(argv[2]);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they need no display.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("quillmor %s\n", QUILLMOR_VERSION);
        return 0;
    }
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string folder;
    if (!programFolder(argc, argv, folder)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Qt sees no argument of ours: the program reads --home and nothing else.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmor"));  // matches the installed entry
    quill::shell::SystemDesktop desktop;
    quill::shell::Program program(folder, desktop);
    if (!program.start()) {
        return 1;
    }
    return app.exec();
}
