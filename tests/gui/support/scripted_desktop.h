#pragma once
// A Desktop that tests script: message boxes are recorded instead of shown, file choosers
// answer with the next queued name (empty: cancelled), and nothing is opened for real.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <vector>

#include "shell/desktop.h"

namespace quill::test {

struct ShownMessage {
    QString text;
    QString caption;
    shell::MessageIcon icon;
    bool selectable = false;  // its text can be selected and copied
};

class ScriptedDesktop : public shell::Desktop {
  public:
    using shell::Desktop::message;
    void message(const QString& text, const QString& caption, shell::MessageIcon icon) override;
    using shell::Desktop::messageToCopy;
    void messageToCopy(const QString& text, const QString& caption) override;
    int choose(const QString& text, const QString& caption, const QStringList& buttons) override;
    QString openFileName(const QString& filter, const QString& folder) override;
    QString saveFileName(const QString& filter, const QString& defaultSuffix,
                         const QString& folder) override;
    bool openExternally(const QUrl& url) override;

    std::vector<ShownMessage> messages;
    std::deque<QString> fileAnswers;
    // Questions are recorded like messages; each takes the next queued answer (a button's
    // index), or -1 (closed) when none is queued.
    std::vector<ShownMessage> questions;
    std::deque<int> choiceAnswers;
    QStringList fileFilters;
    QStringList fileFolders;   // where each chooser opened
    std::vector<QUrl> opened;  // asked to open, whether or not it did
    bool openSucceeds = true;  // false: as a desktop with no program for anything
};

}  // namespace quill::test
