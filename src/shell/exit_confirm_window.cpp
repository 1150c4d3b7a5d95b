#include "shell/exit_confirm_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <cstdio>
#include <cstdlib>

namespace quill::shell {

void endProgramNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

ExitConfirmWindow::ExitConfirmWindow(std::function<void()> endProgram, QWidget* parent)
    : QDialog(parent), endProgram_(endProgram ? std::move(endProgram) : [] { endProgramNow(); }) {
    setObjectName(QStringLiteral("exitConfirmWindow"));
    setWindowTitle(QStringLiteral("退出程序？"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(273, 163);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("questionPicture"));
    picture->setGeometry(16, 27, 40, 40);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(40, 40));
    auto* text = new QLabel(QStringLiteral("你是否确定退出程序！"), this);
    text->setObjectName(QStringLiteral("exitQuestion"));
    text->setGeometry(68, 20, 190, 40);
    auto* ok = new QPushButton(QStringLiteral("确 定"), this);
    ok->setObjectName(QStringLiteral("exitOkButton"));
    ok->setGeometry(88, 89, 72, 26);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("exitCancelButton"));
    cancel->setGeometry(168, 90, 72, 26);
    cancel->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { endProgram_(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ExitConfirmWindow::openConfirmation() {
    show();
    raise();
    activateWindow();
}

}  // namespace quill::shell
