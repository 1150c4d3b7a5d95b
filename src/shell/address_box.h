#pragma once
// The address box of the collection page. Its "placeholders" are real texts in the box: a
// click into a box that shows one empties it, and leaving an empty box puts back the
// placeholder of the current intake mode.

#include <QLineEdit>

#include "intake/intake_mode.h"

namespace quill::shell {

class AddressBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit AddressBox(QWidget* parent = nullptr);

    IntakeMode intakeMode() const { return mode_; }
    // Called by the header bar's entries: puts the mode's placeholder into the box unless
    // the mode stays the same.
    void changeMode(IntakeMode mode);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    IntakeMode mode_ = IntakeMode::None;
};

}  // namespace quill::shell
