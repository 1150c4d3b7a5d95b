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
};

class ScriptedDesktop : public shell::Desktop {
  public:
    using shell::Desktop::message;
    void message(const QString& text, const QString& caption, shell::MessageIcon icon) override;
    QString openFileName(const QString& filter) override;
    QString saveFileName(const QString& filter, const QString& defaultSuffix) override;
    void openExternally(const QUrl& url) override;

    std::vector<ShownMessage> messages;
    std::deque<QString> fileAnswers;
    QStringList fileFilters;
    std::vector<QUrl> opened;
};

}  // namespace quill::test
