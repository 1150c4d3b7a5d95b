#include "shell/completion_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace quill::shell {
namespace {

QLabel* line(const QString& name, QPoint at, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(QRect(at, QSize(164, 20)));
    return label;
}

}  // namespace

CompletionWindow::CompletionWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("completionWindow"));
    setWindowTitle(QStringLiteral("复制完成！"));
    setFixedSize(212, 148);
    setAttribute(Qt::WA_StyledBackground);
    auto* heading = line(QStringLiteral("completionHeading"), QPoint(8, 8), this);
    heading->setText(QStringLiteral("复制已经完成："));
    total_ = line(QStringLiteral("completionTotal"), QPoint(40, 32), this);
    success_ = line(QStringLiteral("completionSuccess"), QPoint(40, 56), this);
    failure_ = line(QStringLiteral("completionFailure"), QPoint(40, 80), this);
}

void CompletionWindow::showCounts(const RunCounts& counts) {
    total_->setText(QStringLiteral("下载总数： ") + QString::number(counts.total));
    success_->setText(QStringLiteral("成功下载： ") + QString::number(counts.success));
    failure_->setText(QStringLiteral("下载失败： ") + QString::number(counts.failure));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QSize screenSize = screen->geometry().size();
        move(screenSize.width() - width() - 10, screenSize.height() - height() - 30);
    }
    show();
    raise();
}

}  // namespace quill::shell
