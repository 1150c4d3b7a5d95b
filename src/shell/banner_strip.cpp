/*
 * Paints a banner picture in the adjusted colours, with a label over it. setPicture and
 * setAdjustment both end in render, which finds or draws the pixmap and asks for a repaint;
 * paintEvent then only puts the finished pixmap on the strip. The cache drawn_ is keyed by
 * resource alone, so it holds pixmaps of one adjustment and one pixel ratio at a time and must be
 * emptied when either changes.
 */
#include "shell/banner_strip.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include "shell/pictures.h"

namespace quill::shell {
namespace {

const QColor kTextColour(90, 42, 16);
const QColor kFillColour(253, 243, 236);

}  // namespace

BannerStrip::BannerStrip(QWidget* parent) : QWidget(parent), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("bannerStrip"));
    setFixedHeight(kBannerSize.height());
    text_->setObjectName(QStringLiteral("bannerText"));
    text_->setGeometry(160, 10, 528, 24);
    setAdjustment(kStartUpAdjustment);
}

void BannerStrip::setPicture(const QString& resource) {
    resource_ = resource;
    render();
}

void BannerStrip::setText(const QString& text) {
    text_->setText(text);
}

QString BannerStrip::text() const {
    return text_->text();
}

void BannerStrip::setAdjustment(const SkinAdjustment& adjustment) {
    adjustment_ = adjustment;
    drawn_.clear();
    text_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(adjustedColour(kTextColour, adjustment_).name()));
    render();
}

void BannerStrip::render() {
    if (resource_.isEmpty()) {
        return;  // no picture chosen yet
    }
    const qreal ratio = devicePixelRatioF();
    if (ratio != drawnRatio_) {
        drawn_.clear();
        drawnRatio_ = ratio;
    }
    auto found = drawn_.constFind(resource_);
    if (found == drawn_.constEnd()) {
        found = drawn_.insert(resource_, draw(resource_, ratio));
    }
    pixmap_ = *found;
    update();
}

QPixmap BannerStrip::draw(const QString& resource, qreal ratio) const {
    QPixmap pixmap = svgPixmap(resource, kBannerSize, ratio);
    // The start-up colours are the picture's own, so the pass over every pixel is left out.
    if (pixmap.isNull() || adjustment_ == kStartUpAdjustment) {
        return pixmap;
    }
    // This format makes each pixel one QRgb with colours not multiplied by alpha, which the cast
    // and fromRgba below rely on.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            line[x] = adjustedColour(QColor::fromRgba(line[x]), adjustment_).rgba();
        }
    }
    pixmap = QPixmap::fromImage(image);
    // paintEvent works out the last column from this ratio, so the new pixmap has to carry it.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void BannerStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), adjustedColour(kFillColour, adjustment_));
    if (pixmap_.isNull()) {
        return;
    }
    const QRect picture(QPoint(0, 0), kBannerSize);
    painter.drawPixmap(picture, pixmap_);
    // A wider window: the picture's last column carries on to the right edge, so that the
    // strip has no gap.
    if (width() > picture.width()) {
        const qreal ratio = pixmap_.devicePixelRatio();
        // The source is in the pixmap's own pixels, the target in the widget's: at ratio 2 the
        // column is 2 pixels wide.
        const QRectF lastColumn((kBannerSize.width() - 1) * ratio, 0, ratio,
                                kBannerSize.height() * ratio);
        painter.drawPixmap(QRectF(picture.width(), 0, width() - picture.width(), picture.height()),
                           pixmap_, lastColumn);
    }
}

}  // namespace quill::shell
