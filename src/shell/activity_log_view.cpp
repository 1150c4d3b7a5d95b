#include "shell/activity_log_view.h"

#include <QMetaObject>
#include <QScrollBar>

#include "shell/qt_text.h"

namespace quill::shell {
namespace {

constexpr int kFlushMs = 50;

}  // namespace

ActivityLogView::ActivityLogView(ActivityLog& log, QWidget* parent)
    : QPlainTextEdit(parent), log_(log) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kFlushMs);
    connect(&flushTimer_, &QTimer::timeout, this, &ActivityLogView::flushNow);
    log_.addListener(this);
}

ActivityLogView::~ActivityLogView() {
    log_.removeListener(this);
}

void ActivityLogView::lineAppended(const std::string& line) {
    std::lock_guard lock(pendingMutex_);
    pending_.push_back(line);
    if (!wakePosted_) {
        wakePosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!flushTimer_.isActive()) {
                    flushTimer_.start();
                }
            },
            Qt::QueuedConnection);
    }
}

void ActivityLogView::flushNow() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(pendingMutex_);
        lines.swap(pending_);
        wakePosted_ = false;
    }
    if (lines.empty()) {
        return;
    }
    std::string joined;
    for (const std::string& line : lines) {
        std::string_view text = line;
        if (text.ends_with("\r\n")) {
            text.remove_suffix(2);
        }
        if (!joined.empty()) {
            joined += '\n';
        }
        joined += text;
    }
    QString shown = fromGbk(joined);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    appendPlainText(shown);
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
    emit linesShown(static_cast<int>(lines.size()));
}

}  // namespace quill::shell
