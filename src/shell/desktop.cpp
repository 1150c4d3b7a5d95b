/*
 * Shows the program's messages, questions and file choosers with Qt dialogs. The Desktop overloads
 * convert GBK texts and forward to the virtual functions, so another implementation of Desktop
 * receives them too. The dialogs run through exec(), which returns only after the user has
 * answered, and both file choosers end in chooseWith().
 */
#include "shell/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include "shell/qt_text.h"

namespace quill::shell {

void Desktop::message(const UserText& userText) {
    message(fromGbk(userText.text), fromGbk(userText.caption));
}

void Desktop::messageToCopy(const UserText& userText) {
    messageToCopy(fromGbk(userText.text), fromGbk(userText.caption));
}

// The buttons keep the question's order, so the returned index also fits question.buttons.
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
    // With three buttons, 0 and 1 get the accept role and 2 the reject role; a single button gets
    // the reject role.
    for (int i = 0; i < buttons.size(); ++i) {
        // The last button cancels: Escape and the close box press it.
        added << box.addButton(buttons[i], i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                   : QMessageBox::AcceptRole);
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // The answer is the position in added, because exec()'s own result is no index for custom
    // buttons. With no clicked button the pointer is null, which the list does not contain, and
    // indexOf gives -1.
    return static_cast<int>(added.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

void SystemDesktop::message(const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption.isEmpty() ? QStringLiteral("信息：") : caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void SystemDesktop::messageToCopy(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption.isEmpty() ? QStringLiteral("信息：") : caption,
                    text, QMessageBox::Ok);
    // Whether a message box's text can be selected otherwise depends on the style, so the flags
    // are set explicitly.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

namespace {

// Qt's translations leave the type column in English ("Folder", "txt File").
class ChineseFileTypes : public QFileIconProvider {
  public:
    // Folders are tested first because their names may contain a dot too. suffix() is what follows
    // the last dot, so "a.tar.gz" shows as "GZ 文件".
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) {
            return QStringLiteral("文件夹");
        }
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件")
                                : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

// The chooser wide enough that its columns show whole, the name taking what is left.
QString chooseWith(QFileDialog& dialog) {
    // The dialog does not take ownership of its icon provider; the static one outlives each dialog
    // that uses it.
    static ChineseFileTypes types;
    dialog.setIconProvider(&types);
    dialog.resize(860, 520);
    // The view is looked up by the object name it has inside Qt's own dialog. Where no such view
    // is found, the columns stay as they are and the chooser still opens.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // This has to follow the call for the whole header, which would set column 0 back to
        // ResizeToContents.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Cancelling gives an empty string, which callers must take as "no file chosen".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QString SystemDesktop::openFileName(const QString& filter, const QString& folder) {
    QFileDialog dialog(nullptr, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chooseWith(dialog);
}

QString SystemDesktop::saveFileName(const QString& filter, const QString& defaultSuffix,
                                    const QString& folder) {
    QFileDialog dialog(nullptr, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // With "csv" as suffix, a typed "list" comes back as "list.csv".
    dialog.setDefaultSuffix(defaultSuffix);
    // The chooser accepts a file that exists as well; the writer replaces it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    return chooseWith(dialog);
}

bool SystemDesktop::openExternally(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace quill::shell
