// "浏览" and the path box: the chosen path, the derived picture folder, and the refusal of a
// file name without a base name.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "shell/collection_page.h"
#include "shell/item_list_model.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"
#include "support/scripted_http_server.h"

using namespace quill;

// Follows the output path from the file chooser or the path box to the program's output target,
// and on to the files and folders a started run creates. The chooser and the message boxes are
// answered by a scripted desktop, which also records what was asked. init() starts a program in
// the shared folder; tests that press the start button replace it with one whose gateway stays
// silent, so that the run is still going when they look at it. Checks on the path happen at two
// points, when a file is chosen and when a run starts, and the tests compare both.
class OutputPathTest : public QObject {
    Q_OBJECT

  private:
    // Declared before running_, so it outlives the program that works in it. One folder serves all
    // programs started by init(), so files written there by one test are still there for the next.
    test::ProgramFolder folder_;
    std::unique_ptr<test::RunningProgram> running_;

    QPushButton* startButton() {
        return test::child<QPushButton>(running_->program->mainWindow(), "startButton");
    }
    QLineEdit* pathBox() {
        return test::child<QLineEdit>(running_->program->mainWindow(), "pathBox");
    }
    void browse(const QString& answer) {
        // The answer has to be queued before the click, because the click opens the chooser and
        // takes the answer before it returns. A null string stands for a cancelled chooser.
        running_->desktop.fileAnswers.push_back(answer);
        QTest::mouseClick(test::child<QPushButton>(running_->program->mainWindow(), "browseButton"),
                          Qt::LeftButton);
    }

    // A run these tests start stays running: its program folder points at a gateway that never
    // answers.
    std::unique_ptr<test::ScriptedHttpServer> silentGateway_;
    // This folder and the gateway are declared after running_ and would be destroyed before it.
    // cleanup() therefore resets the program first.
    std::unique_ptr<test::ProgramFolder> runFolder_;
    bool startWithOneItemBehindASilentGateway() {
        // The program from init() has to end first; the folder must then point at the gateway
        // before the new program starts on it.
        running_.reset();
        silentGateway_ = std::make_unique<test::ScriptedHttpServer>(test::silence());
        runFolder_ = std::make_unique<test::ProgramFolder>();
        runFolder_->pointAt(silentGateway_->address());
        running_ = std::make_unique<test::RunningProgram>(*runFolder_);
        if (!running_->program->start()) {
            return false;
        }
        running_->program->itemList().append({"item", "", "", "1001"});
        // Brings the row into the page now. The start button is enabled only when the list has
        // rows, and click() does nothing on a disabled button.
        running_->program->mainWindow().collectionPage()->model()->flushNow();
        return true;
    }

  private slots:
    void init() {
        running_ = std::make_unique<test::RunningProgram>(folder_);
        QVERIFY(running_->program->start());
    }
    void cleanup() {
        running_.reset();  // before its gateway and folder go
        silentGateway_.reset();
        runFolder_.reset();
    }

    // The base name ends at the first dot of the file name, so "out.old.csv" gives "out" and the
    // picture folder "/shop/out". Dots in folder names do not count: "/a.b/out" still has no
    // extension and gets ".csv".
    void chosenPathsAndTheirPictureFolders_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("folderPart");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no extension") << "/data/shop"
                                      << "/data/shop.csv"
                                      << "/data/"
                                      << "shop" << false;
        QTest::newRow("two dots") << "/shop/out.old.csv"
                                  << "/shop/out.old.csv"
                                  << "/shop/"
                                  << "out" << false;
        QTest::newRow("dot in the folder only") << "/a.b/out"
                                                << "/a.b/out.csv"
                                                << "/a.b/"
                                                << "out" << false;
        // The box is emptied, and the picture folder follows it: nothing to start with.
        QTest::newRow("no base name") << "/data/.csv"
                                      << ""
                                      << ""
                                      << "" << true;
    }
    void chosenPathsAndTheirPictureFolders() {
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        QFETCH(QString, folderPart);
        QFETCH(QString, baseName);
        QFETCH(bool, refused);

        browse(chosen);
        QCOMPARE(running_->desktop.fileFilters.last(), QStringLiteral("逗号分隔符文件(*.csv)"));
        QCOMPARE(pathBox()->text(), box);
        // The target is read back from the program rather than from the box, which shows that the
        // choice got past the window.
        const OutputTarget target = running_->program->outputTarget();
        QCOMPARE(QString::fromStdString(target.csvPath), box);
        QCOMPARE(QString::fromStdString(target.folderPart), folderPart);
        QCOMPARE(QString::fromStdString(target.baseName), baseName);
        // The picture folder is the two parts joined, such as "/data/" and "shop" giving
        // "/data/shop". For the refused name both parts are empty, and so is the folder.
        QCOMPARE(QString::fromStdString(target.pictureFolder), folderPart + baseName);
        if (refused) {
            QCOMPARE(running_->desktop.messages.size(), 1u);
            QCOMPARE(running_->desktop.messages[0].text, QStringLiteral("请检查文件名是否正确！"));
            QCOMPARE(running_->desktop.messages[0].caption, QStringLiteral("提示"));
        } else {
            QVERIFY(running_->desktop.messages.empty());
        }
    }

    // A character GBK lacks would turn into "?" and name another file: chosen or typed, the
    // path is refused with a message and nothing starts.
    void pathsGbkCannotHoldAreRefused() {
        // A good path goes in first, so that there is something to keep. Unlike a name without a
        // base name, which empties the box, a choice GBK cannot hold leaves the earlier path
        // standing.
        browse(QStringLiteral("/data/shop.csv"));
        running_->desktop.messages.clear();
        browse(QStringLiteral("/data/\U0001F600.csv"));
        QCOMPARE(pathBox()->text(), QStringLiteral("/data/shop.csv"));
        QCOMPARE(running_->desktop.messages.size(), 1u);
        QVERIFY(
            running_->desktop.messages[0].text.contains(QStringLiteral("无法用GBK编码保存的字符")));

        pathBox()->setText(QStringLiteral("/data/\U0001F389.csv"));
        // The check is called directly, without a run. It returns the problem found, or nothing
        // when the path can be used, as for the Chinese name below, whose characters GBK has.
        const std::optional<Problem> problem =
            running_->program->mainWindow().collectionPage()->completeTypedPath();
        QVERIFY(problem.has_value());
        QCOMPARE(problem->code, ProblemCode::PathNotGbk);
        pathBox()->setText(QStringLiteral("/data/店铺.csv"));
        QVERIFY(!running_->program->mainWindow().collectionPage()->completeTypedPath().has_value());
    }

    void cancellingChangesNothing() {
        const QString before = pathBox()->text();
        const OutputTarget target = running_->program->outputTarget();
        browse(QString());
        QCOMPARE(pathBox()->text(), before);
        QCOMPARE(running_->program->outputTarget().pictureFolder, target.pictureFolder);
    }

    // A relative path goes into the program's output folder, shown whole before the run.
    void aRelativePathLandsInTheProgramsOutputFolder() {
        QVERIFY(startWithOneItemBehindASilentGateway());
        pathBox()->setText(QStringLiteral("myshop"));
        startButton()->click();
        QVERIFY(running_->program->controller()->running());
        // The extension and the folder are both filled in: "myshop" becomes "/out/myshop.csv"
        // below the program's folder.
        const QString expected = QString::fromStdString(running_->program->programFolder()) +
                                 QStringLiteral("/out/myshop.csv");
        QCOMPARE(pathBox()->text(), expected);
        QCOMPARE(QString::fromStdString(running_->program->outputTarget().csvPath), expected);
        // The picture folder exists as soon as the run has started, although the silent gateway
        // has delivered nothing.
        QVERIFY(QFileInfo(QString::fromStdString(running_->program->programFolder()) +
                          QStringLiteral("/out/myshop"))
                    .isDir());
    }

    // Typed or pasted, a path moves the picture folder with it and is checked at start as a
    // chosen one is: ".csv" added, a name without a base name refused, missing folders made.
    void typedPathsMoveThePictureFolderAndAreCheckedAtStart() {
        QVERIFY(startWithOneItemBehindASilentGateway());
        test::ProgramFolder& folder = *runFolder_;
        const QString base = QString::fromStdString(folder.path());

        browse(base + QStringLiteral("/chosen/shop.csv"));
        // With everything selected, the first key typed replaces the old path. The target changes
        // with the text, before any start.
        pathBox()->selectAll();
        QTest::keyClicks(pathBox(), base + QStringLiteral("/typed/out.csv"));
        QCOMPARE(QString::fromStdString(running_->program->outputTarget().pictureFolder),
                 base + QStringLiteral("/typed/out"));
        // setText() emits textChanged() but not textEdited(), so this also covers changes that do
        // not come from the keyboard.
        pathBox()->setText(base + QStringLiteral("/pasted/new"));  // a paste, no extension
        QCOMPARE(QString::fromStdString(running_->program->outputTarget().folderPart),
                 base + QStringLiteral("/pasted/"));

        pathBox()->setText(base + QStringLiteral("/pasted/.csv"));
        // At start the faulty text stays in the box, whereas a chosen path of this kind empties
        // it.
        startButton()->click();
        QVERIFY(!running_->program->controller()->running());
        QCOMPARE(running_->desktop.messages.back().text, QStringLiteral("请检查文件名是否正确！"));
        QCOMPARE(pathBox()->text(), base + QStringLiteral("/pasted/.csv"));  // left to mend

        pathBox()->setText(base + QStringLiteral("/pasted/new"));
        startButton()->click();
        QVERIFY(running_->program->controller()->running());
        QCOMPARE(pathBox()->text(), base + QStringLiteral("/pasted/new.csv"));
        const OutputTarget target = running_->program->outputTarget();
        QCOMPARE(QString::fromStdString(target.csvPath), base + QStringLiteral("/pasted/new.csv"));
        QCOMPARE(QString::fromStdString(target.pictureFolder),
                 base + QStringLiteral("/pasted/new"));
        QVERIFY(QFileInfo(base + QStringLiteral("/pasted/new")).isDir());
        // Folders are made only for the path in force at the start. The one chosen earlier and
        // then typed over must leave no trace.
        QVERIFY(!QFileInfo::exists(base + QStringLiteral("/chosen")));
    }

    // A file of another kind at the path is named as such, not as the other version's CSV
    // file; cancelling leaves neither its picture folder nor a lock behind. The chooser opens
    // beside it.
    void aFileOfAnotherKindIsNamedSoAndCancellingLeavesNothing() {
        QVERIFY(startWithOneItemBehindASilentGateway());
        test::ProgramFolder& folder = *runFolder_;
        const QString base = QString::fromStdString(folder.path()) + QStringLiteral("/mine");
        QVERIFY(QDir().mkpath(base));
        folder.write(QStringLiteral("mine/notes.csv"), "my own notes\r\n");

        pathBox()->setText(base + QStringLiteral("/notes.csv"));
        // The cancelled chooser is opened only to record the folder it starts in, which must be
        // the one holding the typed file.
        browse(QString());  // cancelled
        QCOMPARE(running_->desktop.fileFolders.back(), base);

        // The answer is the index of the button, counted from 0, so 2 is the third one. It is set
        // before the click, since the question is asked while the click is handled.
        running_->desktop.choiceAnswers = {2};  // 取消
        startButton()->click();
        QCOMPARE(running_->desktop.questions.size(), 1u);
        const QString asked = running_->desktop.questions[0].text;
        QVERIFY2(!asked.contains(QStringLiteral("另一种淘宝助理格式")), qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("不是淘宝助理的CSV文件")), qPrintable(asked));
        QVERIFY(!running_->program->controller()->running());
        // Hidden entries are listed too, so a lock or journal with a leading dot would be found as
        // well.
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("notes.csv")});
        // "my own notes" has 12 characters and the line end 2, so 14 bytes mean the file has kept
        // its length.
        QCOMPARE(QFile(base + QStringLiteral("/notes.csv")).size(), 14);
    }
};

QTEST_MAIN(OutputPathTest)
#include "output_path_test.moc"
