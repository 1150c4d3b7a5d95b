#pragma once
// The strip under the header bar: a banner picture with one line of text over it, across the
// window's whole width, in the window's colours.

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

    QString resource_;
    QPixmap pixmap_;
    QLabel* text_;
    SkinAdjustment adjustment_ = kStartUpAdjustment;
};

}  // namespace quill::shell
