#pragma once
// The notification-area icon: a click or double-click shows the main window again in its
// normal state; its menu "系统菜单" does the same ("显示主窗口") or leads to the exit
// confirmation ("退出程序").

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

class QMenu;
class QWidget;

namespace quill::shell {

class TrayIcon : public QObject {
    Q_OBJECT
  public:
    // The tip is the main window's caption at this moment.
    TrayIcon(QWidget& mainWindow, std::function<void()> openExitConfirmation,
             QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area at all.
    static bool available();

    // What a mouse action on the icon does.
    void activate(QSystemTrayIcon::ActivationReason reason);
    void showMainWindow();
    // A short notice beside the icon (a balloon or the desktop's notification).
    void notice(const QString& text);
    QSystemTrayIcon& icon() { return icon_; }

  signals:
    void noticeShown(const QString& text);

  private:
    QWidget& mainWindow_;
    QSystemTrayIcon icon_;
    QMenu* menu_;
};

}  // namespace quill::shell
