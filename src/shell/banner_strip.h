#pragma once
// The strip under the header bar: a banner picture with one line of text over it, across the
// window's whole width, in the window's colours.

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "shell/skin.h"

class QLabel;

namespace quill::shell {

class BannerStrip : public QWidget {
    Q_OBJECT
  public:
    explicit BannerStrip(QWidget* parent = nullptr);

    void setPicture(const QString& resource);
    QString picture() const { return resource_; }
    void setText(const QString& text);
    QString text() const;
    // The picture and the text follow the colour sliders as the rest of the window does.
    void setAdjustment(const SkinAdjustment& adjustment);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void render();
    QPixmap draw(const QString& resource, qreal ratio) const;

    QString resource_;
    QPixmap pixmap_;
    // Each banner drawn once for the colours and the screen's pixel ratio: drawing the SVG
    // again took milliseconds of every page switch.
    QHash<QString, QPixmap> drawn_;
    qreal drawnRatio_ = 0;
    QLabel* text_;
    SkinAdjustment adjustment_ = kStartUpAdjustment;
};

}  // namespace quill::shell
