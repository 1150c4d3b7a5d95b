#pragma once
// The three colour sliders: hue (positions 0 to 361), saturation and brightness (0 to 201).
// A slider's value is its position − 181 for hue and − 101 for the others. They start at the
// positions of the start-up adjustment (180, −14, 10), so that a release which moved nothing
// changes nothing; "恢复默认" puts them and the colours back there. A drag applies at its
// release, a key or a click beside the handle at once.

#include <QSlider>
#include <QWidget>
#include <array>

#include "shell/skin.h"

class QPushButton;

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

    SkinAdjustment adjustment() const { return state_; }
    // Back to the start-up adjustment, sliders and colours.
    void restoreDefault();

  signals:
    void adjusted(const quill::shell::SkinAdjustment& adjustment);

  private:
    void take(const SkinAdjustment& adjustment);

    SkinAdjustment state_ = kStartUpAdjustment;
    std::array<ReleaseSlider*, 3> sliders_{};
};

}  // namespace quill::shell
