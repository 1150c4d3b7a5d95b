// The settings page's "网络代理" row: the saved setting shown at start, only a usable address
// saved, the choice in force for the next request once saved, the password never shown.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "shell/main_window.h"
#include "shell/settings_page.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"
#include "web/transfer_settings.h"

using namespace quill;

// Checks the proxy settings in the three places they live: the controls on the page, the settings
// in force for transfers, and the options file. A value travels from the file to the controls and
// into force at start; after that, an edit reaches the other two only through the save button.
// Each test makes its own folder and program, the folder first, so that the program ends before
// its folder goes.
class ProxyRowTest : public QObject {
    Q_OBJECT

  private:
    template <typename T>
    static T* control(test::RunningProgram& running, const char* name) {
        return test::settingsControl<T>(running, name);
    }

  private slots:
    void savedProxyIsShownAndAChangeCountsOnceSaved() {
        test::ProgramFolder folder;
        // The file has to be there before start(), which reads it. The other section shows later
        // that saving the proxy leaves its neighbour in place.
        folder.write(QStringLiteral("options/options.ini"),
                     "[SAVE]\r\ntype=4\r\n[PROXY]\r\nmode=2\r\naddress=http://127.0.0.1:3128\r\n"
                     "user=me\r\npassword=s3cret\r\n");
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        auto* mode = control<QComboBox>(running, "proxyMode");
        auto* address = control<QLineEdit>(running, "proxyAddress");
        auto* password = control<QLineEdit>(running, "proxyPassword");
        QCOMPARE(mode->currentText(), QStringLiteral("手动"));
        QCOMPARE(address->text(), QStringLiteral("http://127.0.0.1:3128"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // transferSettings() is what the next request would use, so this proves that the saved
        // proxy is in force without a visit to the page.
        QCOMPARE(transferSettings().proxy.address, std::string("http://127.0.0.1:3128"));

        // An address without its port is refused, and nothing changes.
        address->setText(QStringLiteral("socks5h://127.0.0.1"));
        auto* save = control<QPushButton>(running, "saveSettingsButton");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(running.desktop.messages.size(), 1u);
        QVERIFY(running.desktop.messages[0].text.startsWith(QStringLiteral("代理服务器地址不对")));
        // Refusal must leave the old proxy in force, even though the box already shows the new
        // text.
        QCOMPARE(transferSettings().proxy.address, std::string("http://127.0.0.1:3128"));

        address->setText(QStringLiteral("socks5h://127.0.0.1:1080"));
        QTest::mouseClick(save, Qt::LeftButton);
        // The desktop keeps its messages, so the count goes on from the refusal before, and the
        // new one is at index 1.
        QCOMPARE(running.desktop.messages.size(), 2u);
        QCOMPARE(running.desktop.messages[1].text, QStringLiteral("已经保存！"));
        // The outer parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces. User and password still come from the file
        // and are saved along with the new address.
        QCOMPARE(transferSettings().proxy,
                 (ProxyChoice{ProxyMode::Manual, "socks5h://127.0.0.1:1080", "me", "s3cret"}));

        // "不使用" leaves the boxes as typed but greyed, and direct connections in force.
        mode->setCurrentIndex(0);
        QVERIFY(!address->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        // Only the mode is compared, because the address stays stored. The file checked next holds
        // mode 0 together with the last saved address, so switching back needs no retyping.
        QCOMPARE(transferSettings().proxy.mode, ProxyMode::None);
        const std::string file = test::readFile(folder.path() + "/options/options.ini");
        QVERIFY(file.starts_with("[SAVE]\r\ntype="));
        QVERIFY(file.find("[PROXY]\r\nmode=0\r\naddress=socks5h://127.0.0.1:1080") !=
                std::string::npos);
    }

    // The skin's frame once kept the box at its shortest choice: its list read "使用…设置".
    void everyChoiceReadsWhole() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();
        // The page must be the current one in the stack, or the box never becomes visible and its
        // list cannot be measured.
        window.pages()->setCurrentWidget(window.settingsPage());
        auto* mode = control<QComboBox>(running, "proxyMode");
        QTRY_VERIFY(mode->isVisible());
        mode->showPopup();
        QTRY_VERIFY(mode->view()->isVisible());
        // The size hint is the width the widest choice asks for. The viewport's width leaves out
        // the frame around the list, so it is the room the text really gets.
        const int needed = mode->view()->sizeHintForColumn(0);
        const int room = mode->view()->viewport()->width();
        // The list is closed before the check, since a failing check returns at once and would
        // leave it open.
        mode->hidePopup();
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
    }
};

QTEST_MAIN(ProxyRowTest)
#include "proxy_row_test.moc"
