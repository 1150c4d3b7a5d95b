#include "shell/skin.h"

#include <QApplication>
#include <algorithm>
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
QMenu::separator { height: 1px; background: @border; margin: 3px 6px; }
QToolBar { background: @buttonTop; border: none; border-bottom: 1px solid @border; spacing: 4px; }
QToolButton { padding: 2px 10px; border: 1px solid transparent; border-radius: 3px; }
QToolButton:hover { border-color: @border; background: @hover; }
)";

int clamp255(double value) {
    return std::clamp(static_cast<int>(value + (value < 0 ? -0.5 : 0.5)), 0, 255);
}

}  // namespace

QColor adjustedColour(const QColor& asAtStartUp, const SkinAdjustment& adjustment) {
    const int dh = adjustment.hue - kStartUpAdjustment.hue;
    const int ds = adjustment.saturation - kStartUpAdjustment.saturation;
    const int db = adjustment.brightness - kStartUpAdjustment.brightness;
    const QColor hsl = asAtStartUp.toHsl();
    const int hue = hsl.hslHue() < 0 ? 0 : ((hsl.hslHue() + dh) % 360 + 360) % 360;
    const int saturation = clamp255(hsl.hslSaturation() + ds * 2.55);
    const int lightness = clamp255(hsl.lightness() + db * 1.28);
    return QColor::fromHsl(hue, saturation, lightness, asAtStartUp.alpha()).toRgb();
}

QString skinStyleSheet(const SkinAdjustment& adjustment) {
    QString sheet = QString::fromUtf8(kSheet);
    // Longer names first, so that "@buttonTop" is not read as "@button" + "Top".
    std::vector<std::pair<const char*, QColor>> colours(std::begin(kColours), std::end(kColours));
    std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
        return std::strlen(a.first) > std::strlen(b.first);
    });
    for (const auto& [name, colour] : colours) {
        sheet.replace(QString::fromLatin1(name),
                      adjustedColour(colour, adjustment).name(QColor::HexRgb));
    }
    return sheet;
}

void Skin::apply(const SkinAdjustment& adjustment) {
    applied_ = adjustment;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(skinStyleSheet(adjustment));
    }
}

}  // namespace quill::shell
