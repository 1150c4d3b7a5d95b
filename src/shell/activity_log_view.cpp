#include "shell/activity_log_view.h"

#include <QScrollBar>

#include "shell/qt_text.h"

namespace quill::shell {
ActivityLogView::ActivityLogView(ActivityLog& log, QWidget* parent)
    : QPlainTextEdit(parent), log_(log), pending_(this, [this] { flushNow(); }) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_.addListener(this);
}

ActivityLogView::~ActivityLogView() {
    log_.removeListener(this);
}

void ActivityLogView::lineAppended(const std::string& line) {
    pending_.change([&](std::vector<std::string>& pending) { pending.push_back(line); });
}

void ActivityLogView::flushNow() {
    const std::vector<std::string> lines = pending_.take();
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
}

}  // namespace quill::shell
