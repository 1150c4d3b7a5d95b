// The colour sliders at their extremes: every text stays readable against its background in
// the palette the window is drawn with, and the header bar and banner follow the same colours.

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include "shell/banner_strip.h"
#include "shell/header_bar.h"
#include "shell/main_window.h"
#include "shell/skin.h"
#include "support/program_fixture.h"

using namespace quill;

class ColoursTest : public QObject {
    Q_OBJECT

  private slots:
    void extremeSlidersKeepTextReadable() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();
        auto* pathBox = test::child<QLineEdit>(window, "pathBox");
        auto* list = test::child<QTableView>(window, "itemListView");
        auto* bannerText = test::child<QLabel>(window, "bannerText");
        const auto slide = [&](const char* name, int position) {
            auto* slider = test::child<QSlider>(window, name);
            slider->setValue(position);
            QTest::mouseRelease(slider, Qt::LeftButton);
        };
        const auto contrast = [](const QPalette& palette, QPalette::ColorRole text,
                                 QPalette::ColorRole background) {
            return shell::contrastRatio(palette.color(text), palette.color(background));
        };

        // Hue at both ends and the far side of the wheel, saturation and brightness at both
        // ends: light-green text on white was what the brightest position gave.
        for (const int hue : {0, 120, 361}) {
            for (const int saturation : {0, 201}) {
                for (const int brightness : {0, 201}) {
                    slide("hueSlider", hue);
                    slide("saturationSlider", saturation);
                    slide("brightnessSlider", brightness);
                    const QString at = QStringLiteral("hue %1 saturation %2 brightness %3")
                                           .arg(hue)
                                           .arg(saturation)
                                           .arg(brightness);
                    pathBox->ensurePolished();
                    list->ensurePolished();
                    const QPalette field = pathBox->palette();
                    QVERIFY2(contrast(field, QPalette::Text, QPalette::Base) >= 4.5,
                             qPrintable(at));
                    QVERIFY2(
                        contrast(window.palette(), QPalette::WindowText, QPalette::Window) >= 4.5,
                        qPrintable(at));
                    QVERIFY2(contrast(list->palette(), QPalette::HighlightedText,
                                      QPalette::Highlight) >= 4.5,
                             qPrintable(at));
                    const shell::SkinAdjustment drawn = running.program->skin().drawn();
                    QVERIFY2(
                        shell::contrastRatio(window.headerBar()->baseColour(), Qt::white) >= 4.5,
                        qPrintable(at));
                    // The header bar and the banner take the colours the sheet was drawn with.
                    QCOMPARE(window.headerBar()->baseColour(),
                             shell::adjustedColour(shell::HeaderBar::kBaseColour, drawn));
                    QVERIFY2(bannerText->styleSheet().contains(
                                 shell::adjustedColour(QColor(90, 42, 16), drawn).name()),
                             qPrintable(at));
                }
            }
        }
    }

    void adjustmentsThatKeepTextReadableAreDrawnAsAsked() {
        // Clamping only where needed: the start-up colours and a moderate change are drawn
        // exactly as the sliders say.
        const shell::SkinAdjustment asked[] = {
            shell::kStartUpAdjustment, {90, -14, 10}, {180, 20, 0}};
        for (const shell::SkinAdjustment& adjustment : asked) {
            QCOMPARE(shell::readableAdjustment(adjustment), adjustment);
        }
    }

    // A slider moved with the keyboard applies at once, as a drag does at its release; a
    // drag applies only then, so that the windows are not restyled at every pixel.
    void keysMoveTheColoursAndADragAppliesAtItsRelease() {
        test::ProgramFolder folder;
        test::RunningProgram running(folder);
        QVERIFY(running.program->start());
        shell::MainWindow& window = running.program->mainWindow();
        auto* hue = test::child<QSlider>(window, "hueSlider");
        const auto appliedHue = [&] { return running.program->skin().applied().hue; };
        QCOMPARE(hue->value(), 361);  // the start-up hue, at the slider's end
        struct Step {
            Qt::Key key;
            int position;
        };
        for (const Step& step : {Step{Qt::Key_Left, 360}, Step{Qt::Key_PageDown, 350},
                                 Step{Qt::Key_Home, 0}, Step{Qt::Key_End, 361}}) {
            QTest::keyClick(hue, step.key);
            QCOMPARE(hue->value(), step.position);
            QCOMPARE(appliedHue(), step.position - 181);
        }
        hue->setSliderDown(true);
        hue->setValue(100);
        QCOMPARE(appliedHue(), 361 - 181);  // not yet
        hue->setSliderDown(false);
        QTest::mouseRelease(hue, Qt::LeftButton);
        QCOMPARE(appliedHue(), 100 - 181);
    }

    // Each banner is drawn once for the colours it shows in: after other pictures, other
    // colours and a wider window, the strip paints what a strip made for the last choice does.
    void bannerDrawnOnceShowsTheLatestChoice() {
        const QString item = QStringLiteral(":/banners/item.svg");
        const QString shop = QStringLiteral(":/banners/shop.svg");
        const shell::SkinAdjustment other{40, 20, -30};
        struct Case {
            const char* name;
            QString picture;
            shell::SkinAdjustment adjustment;
            int width;
        };
        const Case cases[] = {
            {"back to the first picture", item, shell::kStartUpAdjustment, 704},
            {"new colours", shop, other, 704},
            {"colours back", item, shell::kStartUpAdjustment, 704},
            {"wider", item, other, 980},
        };
        shell::BannerStrip used;
        used.setPicture(item);
        used.setPicture(shop);
        for (const Case& c : cases) {
            used.setAdjustment(c.adjustment);
            used.setPicture(c.picture);
            used.resize(c.width, used.height());
            shell::BannerStrip fresh;
            fresh.setAdjustment(c.adjustment);
            fresh.setPicture(c.picture);
            fresh.resize(c.width, fresh.height());
            QVERIFY2(used.grab().toImage() == fresh.grab().toImage(), c.name);
        }
    }
};

QTEST_MAIN(ColoursTest)
#include "colours_test.moc"
