/*
 * Plays the user's part without blocking: each call is recorded, and questions and file choosers
 * are answered at once from queues. A test therefore has to queue its answers before the action
 * that asks for them.
 */
#include "support/scripted_desktop.h"

namespace quill::test {

void ScriptedDesktop::message(const QString& text, const QString& caption,
                              shell::MessageIcon icon) {
    // An empty caption is recorded as the default one, so tests compare against that text.
    messages.push_back({text, caption.isEmpty() ? QStringLiteral("信息：") : caption, icon});
}

void ScriptedDesktop::messageToCopy(const QString& text, const QString& caption) {
    messages.push_back({text, caption.isEmpty() ? QStringLiteral("信息：") : caption,
                        shell::MessageIcon::None, true});
}

int ScriptedDesktop::choose(const QString& text, const QString& caption, const QStringList&) {
    questions.push_back({text, caption, shell::MessageIcon::None});
    if (choiceAnswers.empty()) {
        return -1;
    }
    const int answer = choiceAnswers.front();
    choiceAnswers.pop_front();
    return answer;
}

QString ScriptedDesktop::openFileName(const QString& filter, const QString& folder) {
    fileFilters << filter;
    fileFolders << folder;
    if (fileAnswers.empty()) {
        return {};
    }
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QString ScriptedDesktop::saveFileName(const QString& filter, const QString&,
                                      const QString& folder) {
    // Opening and saving draw on one queue, so answers must be queued in the order the choosers
    // appear.
    return openFileName(filter, folder);
}

bool ScriptedDesktop::openExternally(const QUrl& url) {
    opened.push_back(url);
    return openSucceeds;
}

}  // namespace quill::test
