/*
 * Draws a row of numbered entries and turns mouse events into one selected entry. Entries count
 * from 1, and 0 in selected_, hovered_ or pressed_ means none. Mouse moves set hovered_, a press
 * copies it to pressed_, and a release clears pressed_ and hands the entry under the pointer to
 * choose, which emits entryChosen if the selection changes. Changes of hover, press and selection
 * ask for a repaint of just the entries concerned; paintEvent later reads the state and draws it.
 */
#include "shell/header_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quill::shell {
namespace {

constexpr int kGap = 5;
constexpr double kCornerRadius = 5.0;
constexpr int kPictureHeight = 38;

QFont captionFont() {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    return font;
}

}  // namespace

const QColor HeaderBar::kBaseColour{179, 71, 24};
const QColor HeaderBar::kCaptionColour{255, 255, 255};

HeaderBar::HeaderBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("headerBar"));
    // Moves must arrive with no button down too, or hovered_ would not follow the pointer before a
    // press.
    setMouseTracking(true);
    // Qt no longer clears the background first, so paintEvent has to fill the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kStripHeight);
}

void HeaderBar::addEntry(const QPixmap& picture, const QString& caption, const QString& tooltip) {
    entries_.push_back({picture, caption, tooltip});
    if (selected_ == 0) {
        selected_ = 1;
    }
    updateEntry(entryCount());
}

void HeaderBar::addSeparator(int afterEntry) {
    separators_.push_back(afterEntry);
    update();
}

QString HeaderBar::caption(int number) const {
    return number >= 1 && number <= entryCount() ? entries_[number - 1].caption : QString();
}

// Entry 1 spans 5 to 70 and entry 2 spans 75 to 140: a gap of 5 stands before each.
QRectF HeaderBar::entryRect(int number) {
    const double left = (number - 1) * kEntryWidth + number * kGap;
    return {left, 0.0, static_cast<double>(kEntryWidth), static_cast<double>(kEntryHeight)};
}

// Edges and gaps belong to no entry: x = 5 and x = 70 give 0, x = 6 gives 1.
int HeaderBar::entryAt(double x) const {
    for (int number = 1; number <= entryCount(); ++number) {
        const QRectF rect = entryRect(number);
        if (x - rect.left() > kTolerance && rect.left() + kEntryWidth - x > kTolerance) {
            return number;
        }
    }
    return 0;
}

void HeaderBar::redrawCompletely() {
    update();
}

// A number out of range, such as the 0 of a release in a gap, changes nothing. selected_ is set
// before the signal goes out, so a slot that asks for selectedEntry sees the new one.
void HeaderBar::choose(int number) {
    if (number < 1 || number > entryCount()) {
        return;
    }
    const bool wasSelected = number == selected_;
    const int before = selected_;
    selected_ = number;
    updateEntry(before);
    updateEntry(number);
    if (!wasSelected) {
        emit entryChosen(number);
    }
}

void HeaderBar::select(int number) {
    if (number < 1 || number > entryCount() || number == selected_) {
        return;
    }
    const int before = selected_;
    selected_ = number;
    updateEntry(before);
    updateEntry(number);
}

void HeaderBar::setHovered(int number) {
    if (number == hovered_) {
        return;
    }
    const int before = hovered_;
    hovered_ = number;
    updateEntry(before);
    updateEntry(number);
}

// 0 stands for no entry and is skipped. The extra pixel on each side takes in antialiased edges.
void HeaderBar::updateEntry(int number) {
    if (number >= 1) {
        update(entryRect(number).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event) {
    setHovered(entryAt(event->position().x()));
}

void HeaderBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && hovered_ != 0) {
        pressed_ = hovered_;
        updateEntry(pressed_);
    }
}

// The entry under the release counts, not the pressed one: pressed on 1 and released over 3
// chooses 3.
void HeaderBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int wasPressed = pressed_;
    pressed_ = 0;
    updateEntry(wasPressed);
    choose(entryAt(event->position().x()));
}

// No move arrives once the pointer has left, so the hover is cleared here.
void HeaderBar::leaveEvent(QEvent* event) {
    setHovered(0);
    QWidget::leaveEvent(event);
}

void HeaderBar::setAdjustment(const SkinAdjustment& adjustment) {
    adjustment_ = adjustment;
    update();
}

// Worked out from the fixed base colour each time, so successive adjustments do not add up.
QColor HeaderBar::baseColour() const {
    return adjustedColour(kBaseColour, adjustment_);
}

void HeaderBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), baseColour());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(captionFont());

    for (int number = 1; number <= entryCount(); ++number) {
        const QRectF box = entryRect(number);
        // An entry gets one highlight: pressed outranks selected, and selected outranks hovered.
        int alpha = 0;
        if (number == pressed_) {
            alpha = 110;
        } else if (number == selected_) {
            alpha = 80;
        } else if (number == hovered_) {
            alpha = 45;
        }
        if (alpha > 0) {
            QPainterPath path;
            // Half a pixel inwards, the one-pixel outline stays inside the box and falls on whole
            // pixels.
            path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
            painter.fillPath(path, QColor(255, 255, 255, alpha));
            painter.setPen(QPen(QColor(255, 255, 255, alpha + 60), 1.0));
            painter.drawPath(path);
        }
        const Entry& entry = entries_[number - 1];
        if (!entry.picture.isNull()) {
            // The size without the device pixel ratio keeps high-resolution pictures centred. One
            // 32 high starts at y = 3 + (38 - 32) / 2 = 6.
            const QSizeF size = entry.picture.deviceIndependentSize();
            const QPointF topLeft(box.center().x() - size.width() / 2.0,
                                  box.top() + 3 + (kPictureHeight - size.height()) / 2.0);
            painter.drawPixmap(topLeft, entry.picture);
        }
        painter.setPen(kCaptionColour);
        painter.drawText(QRectF(box.left(), box.top() + kPictureHeight + 2, box.width(), 16),
                         Qt::AlignCenter, entry.caption);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 0, 80), 1));
    for (int afterEntry : separators_) {
        // After entry 1 the line stands at x = 72, inside the gap from 70 to 75.
        const int x = afterEntry * (kEntryWidth + kGap) + 2;
        painter.drawLine(x, 4, x, kEntryHeight);
    }
}

}  // namespace quill::shell
