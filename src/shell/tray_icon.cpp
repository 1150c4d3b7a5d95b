/*
 * Keeps an icon and its menu in the notification area and leads both back to the main window. The
 * exit entry only calls the function given to the constructor, which must not be empty.
 */
#include "shell/tray_icon.h"

#include <QMenu>
#include <QWidget>

#include "shell/pictures.h"

namespace quill::shell {

TrayIcon::TrayIcon(QWidget& mainWindow, std::function<void()> openExitConfirmation, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow), menu_(new QMenu(QStringLiteral("系统菜单"))) {
    menu_->setObjectName(QStringLiteral("systemMenu"));
    menu_->addAction(QStringLiteral("显示主窗口"), this, &TrayIcon::showMainWindow);
    menu_->addAction(QStringLiteral("退出程序"), this,
                     [open = std::move(openExitConfirmation)] { open(); });
    icon_.setIcon(programIcon());
    icon_.setToolTip(mainWindow_.windowTitle());
    // setContextMenu does not take ownership, so the destructor deletes the menu.
    icon_.setContextMenu(menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::activate);
    icon_.show();
}

TrayIcon::~TrayIcon() {
    // Hidden first, so that the icon can't offer a menu that is being deleted.
    icon_.hide();
    delete menu_;
}

bool TrayIcon::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::activate(QSystemTrayIcon::ActivationReason reason) {
    // KDE Plasma and GNOME's AppIndicator trays send a single activation and never a
    // double-click; other trays send both.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        showMainWindow();
    }
}

void TrayIcon::showMainWindow() {
    // Must come first, as a hidden or minimised window can't be activated; it also undoes a
    // maximised state.
    mainWindow_.showNormal();
    mainWindow_.raise();
    mainWindow_.activateWindow();
}

void TrayIcon::notice(const QString& text) {
    icon_.showMessage(mainWindow_.windowTitle(), text, QSystemTrayIcon::Information);
    emit noticeShown(text);
}

}  // namespace quill::shell
