#pragma once
// The three colour sliders: hue (positions 0 to 361, starting at 180), saturation and
// brightness (0 to 201, starting at 101). Releasing the mouse over one takes its value
// (position − 181 for hue, position − 101 for the others) into the colour state, which
// starts at 0, 0, 0, and applies the whole state.

#include <QSlider>
#include <QWidget>

#include "shell/skin.h"

namespace quill::shell {

// A slider that reports the release of the left mouse button over it.
class ReleaseSlider : public QSlider {
    Q_OBJECT
  public:
    using QSlider::QSlider;

  signals:
    void releasedAt(int position);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class ColourSliders : public QWidget {
    Q_OBJECT
  public:
    explicit ColourSliders(QWidget* parent = nullptr);

  signals:
    void adjusted(const quill::shell::SkinAdjustment& adjustment);

  private:
    SkinAdjustment state_;
};

}  // namespace quill::shell
