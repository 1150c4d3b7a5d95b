/*
 * Lays out a frameless window of fixed size by hand and centres it on the primary screen. The
 * setters write to the label and the bar and then emit a signal, and the getters read the same
 * widgets back, so no second copy of the state can drift.
 */
#include "shell/splash_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "shell/pictures.h"

namespace quill::shell {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("splashWindow"));
    setFixedSize(460, 334);
    setAttribute(Qt::WA_StyledBackground);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("splashPicture"));
    // Created after the label and the bar, so it is stacked above them and would be drawn over any
    // part they share.
    picture->setGeometry(QRect(QPoint(0, 0), kSplashPictureSize));
    picture->setPixmap(
        svgPixmap(QStringLiteral(":/splash.svg"), kSplashPictureSize, devicePixelRatioF()));
    status_->setObjectName(QStringLiteral("splashStatus"));
    status_->setGeometry(70, 285, 320, 16);
    status_->setAlignment(Qt::AlignCenter);
    progress_->setObjectName(QStringLiteral("splashProgress"));
    progress_->setGeometry(16, 304, 427, 24);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // With 1920 × 1080 at the origin this is (959, 539) − (229, 166) = (730, 373).
        move(screen->geometry().center() - rect().center());
    }
}

void SplashWindow::setStatus(const QString& text) {
    status_->setText(text);
    emit statusChanged(text);
}

// Expects 0 to 100, the range set in the constructor; QProgressBar ignores other values.
void SplashWindow::setProgress(int value) {
    progress_->setValue(value);
    emit progressChanged(value);
}

QString SplashWindow::status() const {
    return status_->text();
}

int SplashWindow::progress() const {
    return progress_->value();
}

}  // namespace quill::shell
