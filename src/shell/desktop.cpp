#include "shell/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

#include "shell/qt_text.h"

namespace quill::shell {

void Desktop::message(const UserText& userText) {
    message(fromGbk(userText.text), fromGbk(userText.caption));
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

void SystemDesktop::openExternally(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

}  // namespace quill::shell
