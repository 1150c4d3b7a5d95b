#include "shell/colour_sliders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace quill::shell {

void ReleaseSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit releasedAt(value());
    }
}

ColourSliders::ColourSliders(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("colourSliders"));
    struct SliderSpec {
        const char* name;
        QString caption;
        int maximum;
        int start;
        int offset;
        int SkinAdjustment::*component;
    };
    const SliderSpec specs[] = {
        {"hueSlider", QStringLiteral("色调"), 361, 180, 181, &SkinAdjustment::hue},
        {"saturationSlider", QStringLiteral("饱和度"), 201, 101, 101, &SkinAdjustment::saturation},
        {"brightnessSlider", QStringLiteral("亮度"), 201, 101, 101, &SkinAdjustment::brightness},
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(new QLabel(QStringLiteral("窗口颜色："), this));
    for (const SliderSpec& spec : specs) {
        auto* slider = new ReleaseSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromLatin1(spec.name));
        slider->setRange(0, spec.maximum);
        slider->setValue(spec.start);
        slider->setFixedSize(125, 20);
        slider->setToolTip(spec.caption);
        connect(slider, &ReleaseSlider::releasedAt, this,
                [this, offset = spec.offset, component = spec.component](int position) {
                    state_.*component = position - offset;
                    emit adjusted(state_);
                });
        layout->addWidget(new QLabel(spec.caption, this));
        layout->addWidget(slider);
    }
    layout->addStretch(1);
}

}  // namespace quill::shell
