// A CSV file that cannot be written for want of room says that the disk is full. The file's
// temporary name is a link to /dev/full, whose writes fail as a full disk's do.

#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "common/file_replace.h"
#include "common/native_path.h"
#include "shell/completion_window.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"
#include "support/sandbox_process.h"
#include "support/sandbox_program.h"
#include "support/temp_folder.h"

using namespace quill;

class FullDiskTest : public QObject {
    Q_OBJECT

  private slots:
    void aFullDiskIsNamedAndTheCopiedItemsWait() {
        test::SandboxProgram marketplace;
        test::SandboxProcess& sandbox = marketplace.sandbox;
        test::RunningProgram& running = marketplace.running;
        QVERIFY(running.program->start());
        test::addSandboxItems(running, sandbox.itemHost(), 1, 2);
        const std::string csv = running.program->outputTarget().csvPath;
        const std::filesystem::path native = nativePath(csv);
        std::filesystem::create_directories(native.parent_path());
        std::filesystem::create_symlink("/dev/full", temporaryPathOf(native.string()));

        QTest::mouseClick(test::child<QPushButton>(running.program->mainWindow(), "startButton"),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!running.desktop.messages.empty(), 60000);
        const QString told = running.desktop.messages.back().text;
        QVERIFY2(told.startsWith(QStringLiteral("磁盘已满")), qPrintable(told));
        QVERIFY(told.contains(QString::fromStdString(csv)));
        QVERIFY(!test::fileExists(csv));
        QVERIFY(test::fileExists(csv + ".journal"));  // the next start writes it from there
        running.program->controller()->waitForWorkers();
    }
};

QTEST_MAIN(FullDiskTest)
#include "full_disk_test.moc"
