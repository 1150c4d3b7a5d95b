/*
 * Fills a style sheet template with colours shifted to the sliders' adjustment. Skin::apply passes
 * the wanted adjustment to readableAdjustment, which tries milder ones until the pairs in kPairs
 * have enough contrast, and skinStyleSheet then writes the result into the template. Both the
 * check and the sheet get their colours from adjustedColour, so they work on the same shifted
 * values. A new colour goes into kColours, and into kPairs too if text is drawn in it or on it.
 */
#include "shell/skin.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace quill::shell {
namespace {

// The sheet's colours, named in the sheet as "@name".
const std::pair<const char*, QColor> kColours[] = {
    {"@base", QColor(179, 71, 24)},
    {"@dark", QColor(138, 52, 16)},
    {"@text", QColor(64, 33, 18)},
    {"@window", QColor(251, 244, 239)},
    {"@field", QColor(255, 252, 250)},
    {"@border", QColor(214, 160, 132)},
    {"@buttonTop", QColor(255, 240, 230)},
    {"@buttonBottom", QColor(244, 208, 186)},
    {"@hover", QColor(250, 224, 206)},
    {"@header", QColor(247, 226, 212)},
    {"@disabledText", QColor(170, 150, 140)},
    {"@disabledFill", QColor(240, 233, 228)},
    {"@note", QColor(150, 90, 60)},
};

// A template: skinStyleSheet replaces each "@name" listed in kColours, and a name missing there
// would stay in the text. The plain word "white" is not replaced, so it stays white under every
// adjustment.
const char* const kSheet = R"(
QWidget { color: @text; }
QMainWindow, QDialog, #splashWindow, #completionWindow, QStackedWidget > QWidget { background: @window; }
QStatusBar { background: @window; border-top: 1px solid @border; }
QFrame#rule { background: @border; }
QLabel#note { color: @note; }
QPushButton {
  border: 1px solid @border; border-radius: 3px; padding: 2px 8px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @buttonTop, stop:1 @buttonBottom);
}
QPushButton:hover { border-color: @base; background: @hover; }
QPushButton:pressed { background: @buttonBottom; }
QPushButton:disabled { color: @disabledText; background: @disabledFill; border-color: @disabledFill; }
QLineEdit, QPlainTextEdit, QTextBrowser, QTableView, QComboBox, #activityLog {
  border: 1px solid @border; background: @field;
  selection-background-color: @base; selection-color: white;
}
QLineEdit:focus, QComboBox:focus { border-color: @base; }
QLineEdit:disabled { color: @disabledText; }
QTableView { gridline-color: @header; alternate-background-color: @window; }
QHeaderView::section { background: @header; border: none; border-right: 1px solid @border;
  border-bottom: 1px solid @border; padding: 3px 4px; }
QGroupBox { border: 1px solid @border; border-radius: 4px; margin-top: 12px; padding-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: @base; font-weight: bold; }
QTabWidget::pane { border: 1px solid @border; top: -1px; }
QTabBar::tab { background: @buttonBottom; border: 1px solid @border; padding: 3px 14px; }
QTabBar::tab:selected { background: @base; color: white; border-color: @base; }
QProgressBar { border: 1px solid @border; border-radius: 3px; background: @field; text-align: center; }
QProgressBar::chunk { background: @base; }
QSlider::groove:horizontal { height: 4px; background: @border; border-radius: 2px; }
QSlider::handle:horizontal { background: @base; width: 10px; margin: -5px 0; border-radius: 3px; }
QMenu { background: @field; border: 1px solid @border; }
QMenu::item { padding: 4px 20px; }
QMenu::item:selected { background: @base; color: white; }
QMenu::item:disabled, QMenu::item:disabled:selected { background: @field; color: @disabledText; }
QMenu::separator { height: 1px; background: @border; margin: 3px 6px; }
QToolBar { background: @buttonTop; border: none; border-bottom: 1px solid @border; spacing: 4px; }
QToolButton { padding: 2px 10px; border: 1px solid transparent; border-radius: 3px; }
QToolButton:hover { border-color: @border; background: @hover; }
QScrollBar:vertical { background: @window; width: 14px; margin: 0; border-left: 1px solid @border; }
QScrollBar:horizontal { background: @window; height: 14px; margin: 0; border-top: 1px solid @border; }
QScrollBar::handle:vertical { background: @note; min-height: 28px; margin: 2px; border-radius: 4px; }
QScrollBar::handle:horizontal { background: @note; min-width: 28px; margin: 2px; border-radius: 4px; }
QScrollBar::handle:hover { background: @base; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)";

// Each text colour of the sheet and the backgrounds it is drawn on, with the least contrast
// it keeps. Disabled captions are meant to look faint: they keep only being told apart.
struct ColourPair {
    const char* text;
    const char* background;
    double least;
};
const ColourPair kPairs[] = {
    {"@text", "@window", kReadableContrast},       {"@text", "@field", kReadableContrast},
    {"@text", "@header", kReadableContrast},       {"@text", "@buttonTop", kReadableContrast},
    {"@text", "@buttonBottom", kReadableContrast}, {"@text", "@hover", kReadableContrast},
    {"@white", "@base", kReadableContrast},        {"@base", "@window", kReadableContrast},
    {"@note", "@window", kReadableContrast},       {"@disabledText", "@disabledFill", 2.0},
};

// An unknown name gives an invalid QColor and no error, so the names in kPairs must match kColours
// letter for letter.
QColor sheetColour(const char* name) {
    if (std::strcmp(name, "@white") == 0) {
        return Qt::white;  // "white" in the sheet: selected rows, tabs, the header's captions
    }
    for (const auto& [colourName, colour] : kColours) {
        if (std::strcmp(colourName, name) == 0) {
            return colour;
        }
    }
    return {};
}

// White text is not shifted, because the sheet writes it as a literal. Backgrounds are always
// shifted, so "@white" belongs only on the text side of a pair.
bool readable(const SkinAdjustment& adjustment) {
    return std::all_of(std::begin(kPairs), std::end(kPairs), [&](const ColourPair& pair) {
        const QColor text = std::strcmp(pair.text, "@white") == 0
                                ? QColor(Qt::white)
                                : adjustedColour(sheetColour(pair.text), adjustment);
        return contrastRatio(text, adjustedColour(sheetColour(pair.background), adjustment)) >=
               pair.least;
    });
}

// From 0 for black to 1 for white: each channel is made linear before it is weighted, and the
// weights add up to 1. Alpha is ignored.
double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The cast alone would cut towards zero, so half is added first: 127.5 gives 128, −3.2 gives 0 and
// 300 gives 255.
int clamp255(double value) {
    return std::clamp(static_cast<int>(value + (value < 0 ? -0.5 : 0.5)), 0, 255);
}

}  // namespace

QColor adjustedColour(const QColor& asAtStartUp, const SkinAdjustment& adjustment) {
    if (adjustment == kStartUpAdjustment) {
        return asAtStartUp;  // exactly as written, without a round trip through HSL
    }
    // The table holds the colours as they look at start-up, so only the distance from that
    // adjustment is applied.
    const int dh = adjustment.hue - kStartUpAdjustment.hue;
    const int ds = adjustment.saturation - kStartUpAdjustment.saturation;
    const int db = adjustment.brightness - kStartUpAdjustment.brightness;
    const QColor hsl = asAtStartUp.toHsl();
    // toHsl reports a grey's hue as −1, which must not be shifted as if it were an angle. In C++ %
    // keeps the sign, hence the second wrap: 20 − 350 is −330, and adding 360 gives 30.
    const int hue = hsl.hslHue() < 0 ? 0 : ((hsl.hslHue() + dh) % 360 + 360) % 360;
    // Slider steps are hundredths of the 0 to 255 scale. A saturation of 100 is 114 steps above
    // the start and adds 290.7, which clamp255 cuts to 255.
    const int saturation = clamp255(hsl.hslSaturation() + ds * 2.55);
    const int lightness = clamp255(hsl.lightness() + db * 1.28);
    return QColor::fromHsl(hue, saturation, lightness, asAtStartUp.alpha()).toRgb();
}

// The order of the arguments does not matter. The 0.05 keeps the divisor above zero for black:
// white on black gives 1.05 / 0.05 = 21.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tests at most 40 adjustments: the wanted one, 20 with its hue and 19 with the hue on its way
// back. The start-up values are returned untested, so a change to kColours or kPairs must keep
// them readable.
SkinAdjustment readableAdjustment(const SkinAdjustment& wanted) {
    if (readable(wanted)) {
        return wanted;
    }
    // Saturation and brightness go back towards the start-up values first, keeping the hue
    // the seller chose; only if that is not enough does the hue follow. The start-up
    // adjustment itself is readable.
    const SkinAdjustment from = kStartUpAdjustment;
    // Between −180 and 179. A wanted hue of −170 is 350 below the start but equals 190 on the
    // circle, so this gives (−350 + 540) % 360 − 180 = 10.
    const int hueStep = ((wanted.hue - from.hue) % 360 + 540) % 360 - 180;  // the short way
    constexpr int kSteps = 20;
    // Step 0 gives start and step 20 gives end. For a brightness of 100, step 19 is 10 +
    // lround(85.5) = 96.
    const auto mix = [](int start, int end, int step) {
        return start + static_cast<int>(std::lround((end - start) * step / double(kSteps)));
    };
    // Step 20 would be the wanted adjustment, which has just failed. Step 0 still differs from the
    // start-up adjustment if the hue does.
    for (int step = kSteps - 1; step >= 0; --step) {
        const SkinAdjustment candidate{wanted.hue, mix(from.saturation, wanted.saturation, step),
                                       mix(from.brightness, wanted.brightness, step)};
        if (readable(candidate)) {
            return candidate;
        }
    }
    // Ends at 1 because step 0 is the start-up adjustment returned below. The hue can pass 180
    // here, and adjustedColour wraps it.
    for (int step = kSteps - 1; step > 0; --step) {
        const SkinAdjustment candidate{mix(from.hue, from.hue + hueStep, step), from.saturation,
                                       from.brightness};
        if (readable(candidate)) {
            return candidate;
        }
    }
    return from;
}

QString skinStyleSheet(const SkinAdjustment& adjustment) {
    QString sheet = QString::fromUtf8(kSheet);
    // Longer names first, so that "@buttonTop" is not read as "@button" + "Top".
    std::vector<std::pair<const char*, QColor>> colours(std::begin(kColours), std::end(kColours));
    std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
        return std::strlen(a.first) > std::strlen(b.first);
    });
    for (const auto& [name, colour] : colours) {
        // The inserted "#rrggbb" has no "@", so it can't be taken for a name replaced later.
        sheet.replace(QString::fromLatin1(name),
                      adjustedColour(colour, adjustment).name(QColor::HexRgb));
    }
    return sheet;
}

void Skin::apply(const SkinAdjustment& adjustment) {
    applied_ = adjustment;
    drawn_ = readableAdjustment(adjustment);
    // Null without an application object or with one that has no widgets; then only the two fields
    // change.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(skinStyleSheet(drawn_));
    }
}

}  // namespace quill::shell
