/*
 * Stores the box's text under the mode being left before it loads that of the new one; a mode
 * without an entry in typed_ starts with an empty box.
 */
#include "shell/address_box.h"

#include "shell/navigation.h"

namespace quill::shell {

AddressBox::AddressBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("addressBox"));
    setPlaceholderText(placeholderFor(IntakeMode::Item));
}

void AddressBox::changeMode(IntakeMode mode) {
    if (mode == mode_) {
        return;
    }
    typed_[static_cast<int>(mode_)] = text();
    mode_ = mode;
    setText(typed_.value(static_cast<int>(mode)));
    setPlaceholderText(placeholderFor(mode));
}

}  // namespace quill::shell
