#pragma once
// A thin horizontal line between groups of controls.

#include <QFrame>

namespace quill::shell {

inline QFrame* ruleLine(QWidget* parent = nullptr) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("rule"));
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(2);
    return line;
}

}  // namespace quill::shell
