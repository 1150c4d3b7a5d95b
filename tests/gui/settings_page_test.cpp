// The settings page: edits reach Options at once, "保存配置" writes options.ini, and a
// restart shows the same page. Also the colour sliders' value rules.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/gbk_literal.h"
#include "shell/colour_sliders.h"
#include "shell/main_window.h"
#include "shell/settings_page.h"
#include "support/program_fixture.h"

using namespace quill;

class SettingsPageTest : public QObject {
    Q_OBJECT

  private:
    template <typename T>
    static T* control(test::RunningProgram& running, const char* name) {
        return test::settingsControl<T>(running, name);
    }
    static void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        edit->insert(text);  // as typed (key clicks cannot carry Chinese text)
    }

  private slots:
    void withoutASettingsFileThePageShowsTheLoadDefaults() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        for (const char* box : {"downloadPictures", "taobaoOnly", "adjustPrice", "overrideStock"}) {
            QVERIFY(!control<QCheckBox>(running, box)->isChecked());
        }
        QVERIFY(!control<QCheckBox>(running, "taobaoOnly")->isEnabled());
        QCOMPARE(control<QComboBox>(running, "failureMode")->currentText(),
                 QStringLiteral("重新下载 仍失败删除"));
        // A first start shows the neutral percentage: ticking "价格调整" alone keeps prices.
        QCOMPARE(control<QLineEdit>(running, "pricePercent")->text(), QStringLiteral("100"));
        QCOMPARE(running.program->options().read(&OptionsValues::pricePercent), std::string("100"));
        for (const char* box :
             {"priceDecimals", "priceAmount", "stockValue", "replaceFrom1", "replaceTo3"}) {
            QCOMPARE(control<QLineEdit>(running, box)->text(), QString());
        }
        QCOMPARE(control<QComboBox>(running, "priceTail")->currentText(), QStringLiteral("不处理"));
        QVERIFY(control<QRadioButton>(running, "version5")->isChecked());
        const OptionsValues values = running.program->options().snapshot();
        QCOMPARE(values.pictureFailureMode, PictureFailureMode::RetryThenDelete);
        QCOMPARE(values.outputVersion, OutputVersion::Assistant5);
    }

    void aFileWithoutThePercentageLeavesItsBoxEmpty() {
        test::ProgramFolder folder;
        folder.write(QStringLiteral("options/options.ini"), "[SAVE]\r\ntype=4\r\n");
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        QCOMPARE(control<QLineEdit>(running, "pricePercent")->text(), QString());
    }

    void theTaobaoOnlyBoxFollowsTheDescriptionPicturesBoxLive() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        auto* download = control<QCheckBox>(running, "downloadPictures");
        auto* taobaoOnly = control<QCheckBox>(running, "taobaoOnly");
        QVERIFY(!taobaoOnly->isEnabled());
        download->click();
        QVERIFY(taobaoOnly->isEnabled());
        taobaoOnly->click();
        QVERIFY(running.program->options().read(&OptionsValues::taobaoSpaceOnly));
        download->click();
        QVERIFY(!taobaoOnly->isEnabled());
    }

    void editsReachOptionsAtOnceAndSurviveSaveAndRestart() {
        test::ProgramFolder folder;
        {
            test::RunningProgram running(folder);
            QVERIFY(running.program->start());
            Options& options = running.program->options();

            control<QCheckBox>(running, "downloadPictures")->click();
            QVERIFY(options.read(&OptionsValues::downloadDescriptionPictures));
            control<QCheckBox>(running, "adjustPrice")->click();
            type(control<QLineEdit>(running, "pricePercent"), QStringLiteral("120"));
            QCOMPARE(options.read(&OptionsValues::pricePercent), std::string("120"));
            type(control<QLineEdit>(running, "priceDecimals"), QStringLiteral("2"));
            type(control<QLineEdit>(running, "priceAmount"), QStringLiteral("-5.5"));
            QCOMPARE(options.read(&OptionsValues::priceAmount), std::string("-5.5"));
            control<QComboBox>(running, "priceTail")->setCurrentIndex(2);
            QCOMPARE(options.read(&OptionsValues::priceTail), PriceTail::Nine);
            type(control<QLineEdit>(running, "stockValue"), QStringLiteral("50"));
            type(control<QLineEdit>(running, "replaceFrom2"), QStringLiteral("QQ号"));
            type(control<QLineEdit>(running, "replaceTo2"), QStringLiteral("旺旺"));
            QCOMPARE(options.read(&OptionsValues::replacements)[1].to, "旺旺"_gbk);
            control<QComboBox>(running, "failureMode")->setCurrentIndex(1);
            control<QRadioButton>(running, "version4")->click();
            QVERIFY(!control<QLineEdit>(running, "referenceFolder")->isEnabled());
            control<QRadioButton>(running, "referenceWindowsFolder")->click();
            QVERIFY(control<QLineEdit>(running, "referenceFolder")->isEnabled());
            type(control<QLineEdit>(running, "referenceFolder"), QStringLiteral("D:\\淘宝\\"));
            QCOMPARE(options.read(&OptionsValues::referenceStyle), ReferenceStyle::WindowsFolder);
            // The radio buttons reach Options at once; the failure mode is applied on save.
            QCOMPARE(options.read(&OptionsValues::outputVersion), OutputVersion::Assistant4);
            QCOMPARE(options.read(&OptionsValues::pictureFailureMode),
                     PictureFailureMode::RetryThenDelete);

            QTest::mouseClick(control<QPushButton>(running, "saveSettingsButton"), Qt::LeftButton);
            QCOMPARE(running.desktop.messages.size(), 1u);
            QCOMPARE(running.desktop.messages[0].text, QStringLiteral("已经保存！"));
            QCOMPARE(running.desktop.messages[0].caption, QStringLiteral("提示"));
            QCOMPARE(options.read(&OptionsValues::pictureFailureMode), PictureFailureMode::Delete);
        }
        QFile ini(folder.file(QStringLiteral("options/options.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray bytes = ini.readAll();
        QVERIFY(bytes.contains("to3=" + QByteArray::fromStdString("旺旺"_gbk)));
        QVERIFY(bytes.contains("fall=2"));
        QVERIFY(bytes.contains("add=-5.5\r\ntail=2\r\n"));

        test::RunningProgram restarted(folder);
        QVERIFY(restarted.program->start());
        QVERIFY(control<QCheckBox>(restarted, "downloadPictures")->isChecked());
        QVERIFY(control<QCheckBox>(restarted, "taobaoOnly")->isEnabled());
        QVERIFY(control<QCheckBox>(restarted, "adjustPrice")->isChecked());
        QVERIFY(!control<QCheckBox>(restarted, "overrideStock")->isChecked());
        QCOMPARE(control<QComboBox>(restarted, "failureMode")->currentText(),
                 QStringLiteral("删除图片"));
        QCOMPARE(control<QLineEdit>(restarted, "pricePercent")->text(), QStringLiteral("120"));
        QCOMPARE(control<QLineEdit>(restarted, "priceDecimals")->text(), QStringLiteral("2"));
        QCOMPARE(control<QLineEdit>(restarted, "priceAmount")->text(), QStringLiteral("-5.5"));
        QCOMPARE(control<QComboBox>(restarted, "priceTail")->currentText(),
                 QStringLiteral("尾数.9"));
        QCOMPARE(control<QLineEdit>(restarted, "stockValue")->text(), QStringLiteral("50"));
        QCOMPARE(control<QLineEdit>(restarted, "replaceFrom2")->text(), QStringLiteral("QQ号"));
        QCOMPARE(control<QLineEdit>(restarted, "replaceTo2")->text(), QStringLiteral("旺旺"));
        QCOMPARE(control<QLineEdit>(restarted, "replaceTo3")->text(), QString());
        QVERIFY(control<QRadioButton>(restarted, "version4")->isChecked());
        QVERIFY(control<QRadioButton>(restarted, "referenceWindowsFolder")->isChecked());
        QCOMPARE(control<QLineEdit>(restarted, "referenceFolder")->text(),
                 QStringLiteral("D:\\淘宝\\"));
        QCOMPARE(restarted.program->options().read(&OptionsValues::outputVersion),
                 OutputVersion::Assistant4);
    }

    void slidersApplyTheirValueRulesOnRelease() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        const shell::SkinAdjustment startUp = shell::kStartUpAdjustment;
        QCOMPARE(running.program->skin().applied(), startUp);
        const QString startUpSheet = qApp->styleSheet();

        struct Case {
            const char* slider;
            int position;  // -1: released where it stands
            shell::SkinAdjustment expected;
        };
        const Case cases[] = {
            // The sliders stand for the start-up adjustment: a click that moves nothing
            // changes nothing.
            {"hueSlider", -1, startUp},
            {"saturationSlider", -1, startUp},
            {"brightnessSlider", -1, startUp},
            {"saturationSlider", 150, {180, 49, 10}},
            {"hueSlider", 0, {-181, 49, 10}},
            {"hueSlider", 361, {180, 49, 10}},
            {"brightnessSlider", 0, {180, 49, -101}},
            {"brightnessSlider", 201, {180, 49, 100}},
        };
        for (const Case& c : cases) {
            auto* slider = control<QSlider>(running, c.slider);
            if (c.position >= 0) {
                slider->setValue(c.position);
            }
            QTest::mouseRelease(slider, Qt::LeftButton);
            QCOMPARE(running.program->skin().applied(), c.expected);
            if (c.expected == startUp) {
                QCOMPARE(qApp->styleSheet(), startUpSheet);
            }
        }

        QTest::mouseClick(control<QPushButton>(running, "restoreColoursButton"), Qt::LeftButton);
        QCOMPARE(running.program->skin().applied(), startUp);
        QCOMPARE(qApp->styleSheet(), startUpSheet);
        QCOMPARE(control<QSlider>(running, "hueSlider")->value(), 361);
        QCOMPARE(control<QSlider>(running, "saturationSlider")->value(), 87);
        QCOMPARE(control<QSlider>(running, "brightnessSlider")->value(), 111);
    }
};

QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"
