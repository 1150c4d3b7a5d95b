#pragma once
// The address box of the collection page. Its hint is a placeholder of the current intake
// mode, never text to clear; each mode keeps the address typed for it.

#include <QHash>
#include <QLineEdit>

#include "intake/intake_mode.h"

namespace quill::shell {

class AddressBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit AddressBox(QWidget* parent = nullptr);

    IntakeMode intakeMode() const { return mode_; }
    // Called by the header bar's entries: shows the mode's hint and the address typed for it.
    void changeMode(IntakeMode mode);

  private:
    IntakeMode mode_ = IntakeMode::None;
    QHash<int, QString> typed_;  // by mode
};

}  // namespace quill::shell
