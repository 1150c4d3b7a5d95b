#pragma once
// The strip under the header bar: a banner picture with one line of text over it.

#include <QPixmap>
#include <QString>
#include <QWidget>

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

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString resource_;
    QPixmap pixmap_;
    QLabel* text_;
};

}  // namespace quill::shell
