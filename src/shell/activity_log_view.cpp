/*
 * Queues log lines as they come and shows them as a scrollable, selectable list. lineAppended only
 * queues; flushNow moves the queue into lines_, trims the oldest and sets the scroll range, and
 * paintEvent draws from the scroll bar's line downwards. A line has an index into lines_, which
 * shifts when the top is trimmed, and a number, firstNumber_ plus the index, which does not. The
 * selection and the row cache go by number, so trimming leaves them valid. A line wraps into one
 * or more rows; painting, hit testing and the scroll range all take them from rowsOf.
 */
#include "shell/activity_log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>

#include "shell/qt_text.h"

namespace quill::shell {
namespace {

constexpr int kMargin = 4;  // pixels left of every line
// Pixels above the first line: glyphs of a fallback font (Chinese ones) reach above the
// ascent of the box's own font.
constexpr int kTop = 2;

}  // namespace

ActivityLogView::ActivityLogView(ActivityLog& log, QWidget* parent)
    : QAbstractScrollArea(parent), log_(log), pending_(this, [this] { flushNow(); }) {
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // long lines wrap
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    menu_ = new QMenu(this);
    QAction* copyAction = menu_->addAction(QStringLiteral("复制"), this, &ActivityLogView::copy);
    copyAction->setObjectName(QStringLiteral("copyAction"));
    menu_->addAction(QStringLiteral("全选"), this, &ActivityLogView::selectAll);
    // Registered last, when the menu and the scroll bar are set up, since lines may arrive from
    // here on.
    log_.addListener(this);
}

ActivityLogView::~ActivityLogView() {
    log_.removeListener(this);
}

void ActivityLogView::lineAppended(const std::string& line) {
    // Runs on the appending thread, so it touches pending_ alone, never lines_ or a widget.
    pending_.change([&](std::vector<std::string>& pending) { pending.push_back(line); });
}

void ActivityLogView::flushNow() {
    std::vector<std::string> taken = pending_.take();
    if (taken.empty()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Read before the range changes below; afterwards it could not be told whether the user was at
    // the end.
    const bool atEnd = bar->value() == bar->maximum();
    const int top = bar->value();
    for (std::string& line : taken) {
        // One line end is taken off, no more: "a\n\n" still becomes two lines, the second one
        // empty.
        if (line.ends_with('\n')) {
            line.pop_back();
        }
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        if (line.find('\n') == std::string::npos) {
            line.shrink_to_fit();  // kept for long: no room to spare
            lines_.push_back(std::move(line));
            continue;
        }
        // One shown line per line the text holds. GBK's second bytes are never CR or LF.
        std::string_view rest = line;
        while (true) {
            const std::size_t end = rest.find('\n');
            std::string_view piece = rest.substr(0, end);
            if (piece.ends_with('\r')) {
                piece.remove_suffix(1);
            }
            lines_.emplace_back(piece);
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
        }
    }
    int trimmed = 0;
    while (lines_.size() > kMaxLines) {
        lines_.pop_front();
        ++firstNumber_;
        ++trimmed;
    }
    // The range comes before setValue, which clamps to it. With the top at 500 and 200 lines
    // trimmed, the value becomes 300, the same line as before; a top that was itself trimmed away
    // gives a negative value, clamped to 0.
    updateScrollRanges();
    // Where the user reads older lines, the same lines stay in sight while the top goes.
    bar->setValue(atEnd ? bar->maximum() : top - trimmed);
    viewport()->update();
}

QString ActivityLogView::lineText(std::size_t i) const {
    return i < lines_.size() ? fromGbk(lines_[i]) : QString();
}

bool ActivityLogView::hasSelection() const {
    return selecting_ && !lines_.empty() &&
           std::max(anchor_, cursor_) >= firstNumber_;  // not all of it trimmed away
}

QString ActivityLogView::selectedText() const {
    if (!hasSelection()) {
        return {};
    }
    const std::uint64_t last = firstNumber_ + lines_.size() - 1;
    // Both ends are cut to the lines still kept: with firstNumber_ at 100, a selection from 40 to
    // 120 gives 100 to 120. This also keeps the unsigned subtraction below from wrapping.
    const std::uint64_t from = std::max(std::min(anchor_, cursor_), firstNumber_);
    const std::uint64_t to = std::min(std::max(anchor_, cursor_), last);
    QStringList selected;
    for (std::uint64_t number = from; number <= to && from <= to; ++number) {
        selected << lineText(static_cast<std::size_t>(number - firstNumber_));
    }
    return selected.join(QLatin1Char('\n'));
}

void ActivityLogView::selectAll() {
    if (lines_.empty()) {
        return;
    }
    selecting_ = true;
    anchor_ = firstNumber_;
    // The end is fixed at the present last line; lines that arrive later are not selected.
    cursor_ = firstNumber_ + lines_.size() - 1;
    viewport()->update();
}

void ActivityLogView::copy() const {
    const QString text = selectedText();
    // An empty text, from no selection or a single blank line, leaves the clipboard as it is.
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}

int ActivityLogView::lineHeight() const {
    // At least 1, because linesInSight divides by it.
    return std::max(1, fontMetrics().lineSpacing());
}

int ActivityLogView::linesInSight() const {
    return std::max(1, (viewport()->height() - kTop) / lineHeight());
}

// Returns a copy, so that a later call that empties the cache leaves the caller's rows intact.
QStringList ActivityLogView::rowsOf(std::size_t i) const {
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    if (width != rowsWidth_) {
        rows_.clear();
        rowsWidth_ = width;
    }
    const std::uint64_t number = firstNumber_ + i;
    if (const auto found = rows_.find(number); found != rows_.end()) {
        return found->second;
    }
    // A full cache is emptied whole, which bounds it and also drops the rows of trimmed lines,
    // whose numbers are not asked for again.
    if (rows_.size() >= kRowsKept) {
        rows_.clear();
    }
    return rows_.emplace(number, layOut(i, width)).first->second;
}

void ActivityLogView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        rows_.clear();  // the same width holds other rows
    }
    QAbstractScrollArea::changeEvent(event);
}

QStringList ActivityLogView::layOut(std::size_t i, int width) const {
    const QString text = lineText(i);
    // Most lines fit: only those that do not are laid out.
    if (fontMetrics().horizontalAdvance(text) <= width) {
        // An empty line passes here as one empty row, so it still takes up height and counts in
        // the scroll range.
        return {text};
    }
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList rows;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks, so it is set before the line's start and length
        // are read and before the next line is created.
        line.setLineWidth(width);
        rows << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return rows;
}

void ActivityLogView::updateScrollRanges() {
    // The bar counts lines: its end is the first line from which the rest fills the box.
    QScrollBar* bar = verticalScrollBar();
    const int inSight = linesInSight();
    // Walks up from the last line while the rows still fit. With 10 rows in sight and lines of 4,
    // 3 and 5 rows from the bottom, 4 + 3 = 7 fit and 12 do not, so the range ends at the line of
    // 3 rows.
    int first = static_cast<int>(lines_.size());
    for (int rows = 0; first > 0;) {
        rows += static_cast<int>(rowsOf(static_cast<std::size_t>(first - 1)).size());
        if (rows > inSight) {
            break;
        }
        --first;
    }
    bar->setPageStep(inSight);
    // When the last line alone has more rows than fit, first is still one past the end, and the
    // inner bound brings it back to that line. An empty list gives 0 to 0.
    bar->setRange(0, std::min(first, std::max(0, static_cast<int>(lines_.size()) - 1)));
}

std::uint64_t ActivityLogView::numberAt(int y) const {
    const int last = static_cast<int>(lines_.size()) - 1;
    int line = verticalScrollBar()->value();
    if (y < 0) {
        --line;
    } else {
        // Stops at the last line without measuring it, so a y below the text gives that line. With
        // row height 20 and a first line of 2 rows, its bottom is 2 + 40 = 42, so y = 50 belongs
        // to a later line.
        for (int bottom = kTop; line < last; ++line) {
            bottom +=
                static_cast<int>(rowsOf(static_cast<std::size_t>(line)).size()) * lineHeight();
            if (y < bottom) {
                break;
            }
        }
    }
    // An empty list makes last -1; std::clamp needs an upper bound that is not below the lower
    // one.
    return firstNumber_ + static_cast<std::uint64_t>(std::clamp(line, 0, std::max(0, last)));
}

void ActivityLogView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const int height = lineHeight();
    const std::uint64_t selectedFrom = std::min(anchor_, cursor_);
    const std::uint64_t selectedTo = std::max(anchor_, cursor_);
    int y = kTop;
    for (int i = std::max(0, verticalScrollBar()->value());
         i < static_cast<int>(lines_.size()) && y < viewport()->height(); ++i) {
        const QStringList rows = rowsOf(static_cast<std::size_t>(i));
        const std::uint64_t number = firstNumber_ + static_cast<std::uint64_t>(i);
        // selecting_ is asked first because anchor_ and cursor_ start at 0, which is a real line
        // number.
        const bool selected = selecting_ && number >= selectedFrom && number <= selectedTo;
        if (selected) {
            painter.fillRect(0, y, viewport()->width(), height * static_cast<int>(rows.size()),
                             palette().highlight());
        }
        painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        for (const QString& row : rows) {
            painter.drawText(kMargin, y + metrics.ascent(), row);
            y += height;
        }
    }
}

void ActivityLogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Read before the new width changes the wrapping and with it the range, so that a box at its
    // end stays there.
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    updateScrollRanges();
    if (atEnd) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
}

void ActivityLogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || lines_.empty()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const std::uint64_t number = numberAt(event->position().toPoint().y());
    // Shift keeps the anchor and moves the other end; without an earlier selection there is no
    // anchor to keep.
    if (!(event->modifiers() & Qt::ShiftModifier) || !selecting_) {
        anchor_ = number;
    }
    cursor_ = number;
    selecting_ = true;
    viewport()->update();
}

void ActivityLogView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !selecting_ || lines_.empty()) {
        return;
    }
    const int y = event->position().toPoint().y();
    // Dragging past an edge scrolls that way, a line per move.
    if (y < 0) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (y >= viewport()->height()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // Taken after the scroll, so that the selection reaches the line that has just come into
    // sight.
    cursor_ = numberAt(std::clamp(y, 0, viewport()->height() - 1));
    viewport()->update();
}

void ActivityLogView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument) {
        verticalScrollBar()->setValue(0);
    } else if (event == QKeySequence::MoveToEndOfDocument) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ActivityLogView::contextMenuEvent(QContextMenuEvent* event) {
    // The first action is the copy one because the constructor adds it first; another action put
    // before it would be switched here instead.
    menu_->actions().front()->setEnabled(hasSelection());
    menu_->popup(event->globalPos());
}

}  // namespace quill::shell
