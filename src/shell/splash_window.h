#pragma once
// The window shown while the program starts: a picture, one status line and a progress bar.

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quill::shell {

class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindow(QWidget* parent = nullptr);

    void setStatus(const QString& text);
    void setProgress(int value);
    QString status() const;
    int progress() const;

  signals:
    void statusChanged(const QString& text);
    void progressChanged(int value);

  private:
    QLabel* status_;
    QProgressBar* progress_;
};

}  // namespace quill::shell
