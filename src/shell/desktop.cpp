#include "shell/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "shell/qt_text.h"

namespace quill::shell {

void Desktop::message(const UserText& userText) {
    message(fromGbk(userText.text), fromGbk(userText.caption));
}

int Desktop::choose(const UserQuestion& question) {
    QStringList buttons;
    for (const std::string& button : question.buttons) {
        buttons << fromGbk(button);
    }
    return choose(fromGbk(question.text), fromGbk(question.caption), buttons);
}

int SystemDesktop::choose(const QString& text, const QString& caption, const QStringList& buttons) {
    QMessageBox box(QMessageBox::Question, caption, text);
    QList<QPushButton*> added;
    for (int i = 0; i < buttons.size(); ++i) {
        // The last button cancels: Escape and the close box press it.
        added << box.addButton(buttons[i], i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                   : QMessageBox::AcceptRole);
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return static_cast<int>(added.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

void SystemDesktop::message(const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption.isEmpty() ? QStringLiteral("信息：") : caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString SystemDesktop::openFileName(const QString& filter) {
    return QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
}

QString SystemDesktop::saveFileName(const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(nullptr, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // The chooser accepts a file that exists as well; the writer replaces it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

bool SystemDesktop::openExternally(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace quill::shell
