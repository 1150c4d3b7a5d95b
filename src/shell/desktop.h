#pragma once
// What the windows ask of the user's desktop and of the user directly: message boxes, file
// choosers and opening addresses or files in other programs. One instance serves the whole
// program; tests install a scripted one so that no real modal dialog ever blocks them.

#include <QString>
#include <QStringList>
#include <QUrl>

#include "texts/user_texts.h"

namespace quill::shell {

enum class MessageIcon { None, Exclamation };

class Desktop {
  public:
    virtual ~Desktop() = default;

    // One OK button, no owner window, modal for the whole program. An empty caption shows
    // "信息：".
    virtual void message(const QString& text, const QString& caption,
                         MessageIcon icon = MessageIcon::None) = 0;
    // A message the seller copies from (an address, a folder's path): its text can be selected
    // with the mouse or the keyboard and copied.
    virtual void messageToCopy(const QString& text, const QString& caption) = 0;
    // A question with its buttons, modal for the whole program: the index of the button
    // pressed, or -1 when the box was closed without one.
    virtual int choose(const QString& text, const QString& caption, const QStringList& buttons) = 0;
    // A file that must exist; empty when the user cancels. The chooser opens in `folder`.
    virtual QString openFileName(const QString& filter, const QString& folder) = 0;
    // A file to write, which need not exist; empty when the user cancels. defaultSuffix
    // (without the dot) is added to a name that has none.
    virtual QString saveFileName(const QString& filter, const QString& defaultSuffix,
                                 const QString& folder) = 0;
    // Hands an address or a file to the program the desktop chooses for it; false when no
    // program took it (none installed or registered for it).
    [[nodiscard]] virtual bool openExternally(const QUrl& url) = 0;

    void message(const UserText& userText);
    void messageToCopy(const UserText& userText);
    int choose(const UserQuestion& question);
};

// The real dialogs and the desktop's own "open".
class SystemDesktop : public Desktop {
  public:
    void message(const QString& text, const QString& caption, MessageIcon icon) override;
    void messageToCopy(const QString& text, const QString& caption) override;
    int choose(const QString& text, const QString& caption, const QStringList& buttons) override;
    QString openFileName(const QString& filter, const QString& folder) override;
    QString saveFileName(const QString& filter, const QString& defaultSuffix,
                         const QString& folder) override;
    bool openExternally(const QUrl& url) override;
};

}  // namespace quill::shell
