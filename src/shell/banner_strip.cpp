#include "shell/banner_strip.h"

#include <QLabel>
#include <QPainter>

#include "shell/pictures.h"

namespace quill::shell {

BannerStrip::BannerStrip(QWidget* parent) : QWidget(parent), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("bannerStrip"));
    setFixedHeight(kBannerSize.height());
    text_->setObjectName(QStringLiteral("bannerText"));
    text_->setGeometry(160, 10, 528, 24);
    text_->setStyleSheet(QStringLiteral("color: #5a2a10; background: transparent;"));
}

void BannerStrip::setPicture(const QString& resource) {
    resource_ = resource;
    pixmap_ = svgPixmap(resource, kBannerSize, devicePixelRatioF());
    update();
}

void BannerStrip::setText(const QString& text) {
    text_->setText(text);
}

QString BannerStrip::text() const {
    return text_->text();
}

void BannerStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(253, 243, 236));
    if (!pixmap_.isNull()) {
        painter.drawPixmap(QRect(QPoint(0, 0), kBannerSize), pixmap_);
    }
}

}  // namespace quill::shell
