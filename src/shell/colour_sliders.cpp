/*
 * Builds a row of three sliders from one table and turns their positions into a SkinAdjustment.
 * Every change goes through take(), which holds the current adjustment in state_ and emits
 * adjusted() only when the new one differs. restoreDefault() moves the sliders silently, then
 * hands the start-up adjustment to take() once.
 */
#include "shell/colour_sliders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

namespace quill::shell {
namespace {

struct SliderSpec {
    const char* name;
    const char* caption;
    int maximum;
    int offset;
    int SkinAdjustment::*component;
};

// The order must match sliders_, since both are read with the same index. The constructor's
// lambdas keep references to these entries, so the table has to outlive the widget.
const SliderSpec kSpecs[] = {
    {"hueSlider", "色调", 361, 181, &SkinAdjustment::hue},
    {"saturationSlider", "饱和度", 201, 101, &SkinAdjustment::saturation},
    {"brightnessSlider", "亮度", 201, 101, &SkinAdjustment::brightness},
};

}  // namespace

// The base class runs first, so the handle is already up and value() is final when the signal goes
// out.
void ReleaseSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit releasedAt(value());
    }
}

ColourSliders::ColourSliders(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("colourSliders"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(new QLabel(QStringLiteral("窗口颜色："), this));
    for (std::size_t i = 0; i < sliders_.size(); ++i) {
        const SliderSpec& spec = kSpecs[i];
        auto* slider = new ReleaseSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromLatin1(spec.name));
        slider->setRange(0, spec.maximum);
        slider->setFixedSize(125, 20);
        slider->setToolTip(QString::fromUtf8(spec.caption));
        const auto apply = [this, &spec](int position) {
            // Starting from state_ keeps the other two components as they are.
            SkinAdjustment next = state_;
            next.*spec.component = position - spec.offset;
            take(next);
        };
        connect(slider, &ReleaseSlider::releasedAt, this, apply);
        // Keys, the wheel and clicks beside the handle move it without a drag: each step
        // applies. A drag applies once, at its release.
        connect(slider, &QSlider::valueChanged, this, [slider, apply](int position) {
            // A click beside the handle can reach apply twice, here and at the release; take()
            // drops the repeat.
            if (!slider->isSliderDown()) {
                apply(position);
            }
        });
        layout->addWidget(new QLabel(QString::fromUtf8(spec.caption), this));
        layout->addWidget(slider);
        sliders_[i] = slider;
    }
    auto* restore = new QPushButton(QStringLiteral("恢复默认"), this);
    restore->setObjectName(QStringLiteral("restoreColoursButton"));
    connect(restore, &QPushButton::clicked, this, &ColourSliders::restoreDefault);
    layout->addWidget(restore);
    layout->addStretch(1);
    // state_ already holds the start-up adjustment, so this only positions the sliders and emits
    // nothing.
    restoreDefault();
}

void ColourSliders::restoreDefault() {
    for (std::size_t i = 0; i < sliders_.size(); ++i) {
        // Unblocked, each setValue would apply a half-restored mix, such as the new hue with the
        // old saturation. Hue 180 lands on position 361, saturation −14 on 87.
        const QSignalBlocker block(sliders_[i]);
        sliders_[i]->setValue(kStartUpAdjustment.*kSpecs[i].component + kSpecs[i].offset);
    }
    take(kStartUpAdjustment);
}

void ColourSliders::take(const SkinAdjustment& adjustment) {
    if (adjustment == state_) {
        return;  // re-applying the same sheet would only repaint every window
    }
    state_ = adjustment;
    emit adjusted(state_);
}

}  // namespace quill::shell
