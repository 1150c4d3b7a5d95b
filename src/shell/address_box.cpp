#include "shell/address_box.h"

#include <QMouseEvent>

#include "shell/navigation.h"

namespace quill::shell {

AddressBox::AddressBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("addressBox"));
    setText(placeholderFor(IntakeMode::Item));
}

void AddressBox::changeMode(IntakeMode mode) {
    if (mode != mode_) {
        setText(placeholderFor(mode));
    }
    mode_ = mode;
}

void AddressBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isPlaceholder(text())) {
        clear();
    }
    QLineEdit::mousePressEvent(event);
}

void AddressBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (text().isEmpty()) {
        setText(placeholderFor(mode_));
    }
}

}  // namespace quill::shell
