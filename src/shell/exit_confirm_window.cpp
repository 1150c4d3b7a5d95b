/*
 * Asks whether to quit and, on OK, runs the callback it was given, or endProgramNow() if that was
 * empty. openConfirmation() shows the window with both buttons enabled; showWaiting() changes the
 * note and disables them. Both lay the window out through arrange().
 */
#include "shell/exit_confirm_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <cstdio>
#include <cstdlib>

namespace quill::shell {

// _Exit runs no destructors and no atexit handlers, so the C streams are flushed first. Data
// buffered elsewhere, as in a std::ofstream, must be written before this call.
void endProgramNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

ExitConfirmWindow::ExitConfirmWindow(std::function<void()> endProgram, QWidget* parent)
    : QDialog(parent), endProgram_(endProgram ? std::move(endProgram) : [] { endProgramNow(); }) {
    setObjectName(QStringLiteral("exitConfirmWindow"));
    setWindowTitle(QStringLiteral("退出程序？"));
    setWindowModality(Qt::ApplicationModal);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("questionPicture"));
    picture->setGeometry(16, 27, 40, 40);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(40, 40));
    auto* text = new QLabel(QStringLiteral("你是否确定退出程序！"), this);
    text->setObjectName(QStringLiteral("exitQuestion"));
    text->setGeometry(68, 20, 190, 40);
    ok_ = new QPushButton(QStringLiteral("确 定"), this);
    ok_->setObjectName(QStringLiteral("exitOkButton"));
    // Without autoDefault, focus on this button does not make it the default one; Cancel keeps
    // that role.
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("取 消"), this);
    cancel_->setObjectName(QStringLiteral("exitCancelButton"));
    cancel_->setDefault(true);
    runNote_ = new QLabel(this);
    runNote_->setObjectName(QStringLiteral("exitRunNote"));
    runNote_->setWordWrap(true);
    runNote_->hide();
    connect(ok_, &QPushButton::clicked, this, [this] { endProgram_(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    arrange({});
}

void ExitConfirmWindow::openConfirmation(const QString& runNote) {
    arrange(runNote);
    // An earlier showWaiting() may have left both buttons disabled.
    ok_->setEnabled(true);
    cancel_->setEnabled(true);
    show();
    raise();
    activateWindow();
}

void ExitConfirmWindow::showWaiting(const QString& note) {
    arrange(note);
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
}

void ExitConfirmWindow::arrange(const QString& runNote) {
    constexpr int kWidth = 273;
    constexpr int kNoteTop = 72;
    constexpr int kMargin = 16;
    runNote_->setText(runNote);
    runNote_->setVisible(!runNote.isEmpty());
    // The window grows to the note's lines, so that none is cut; the buttons go below it.
    int below = 0;
    // below is how far the buttons move down from their usual top at 89, leaving 8 pixels under
    // the note. A note 30 high gives 72 + 30 + 8 - 89 = 21: OK sits at 110 and the window is 184
    // high.
    if (!runNote.isEmpty()) {
        const int width = kWidth - 2 * kMargin;
        const int height = runNote_->heightForWidth(width);
        runNote_->setGeometry(kMargin, kNoteTop, width, height);
        below = kNoteTop + height + 8 - 89;
    }
    ok_->setGeometry(88, 89 + below, 72, 26);
    cancel_->setGeometry(168, 90 + below, 72, 26);
    setFixedSize(kWidth, 163 + below);
}

}  // namespace quill::shell
