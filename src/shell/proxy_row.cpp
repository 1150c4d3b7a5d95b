/*
 * Builds the proxy controls and greys the address, user name and password boxes unless the manual
 * mode is chosen. The object names set here are how the settings page finds the controls to fill
 * and to listen to. The row itself stores nothing.
 */
#include "shell/proxy_row.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "web/proxy_choice.h"

namespace quill::shell {
namespace {

// The hint is a placeholder, seen only while the box is empty and never part of its text.
QLineEdit* box(const QString& name, const QString& hint, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    return edit;
}

}  // namespace

ProxyRow::ProxyRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("proxyRow"));
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("proxyMode"));
    // In ProxyMode's order.
    mode_->addItems(
        {QStringLiteral("不使用"), QStringLiteral("使用系统设置"), QStringLiteral("手动")});
    // The skin's border keeps Qt from sizing the box and its list to the items: without this
    // the longest reads "使用…设置".
    const int widest = mode_->view()->sizeHintForColumn(0);
    mode_->view()->setMinimumWidth(widest);
    mode_->setMinimumWidth(widest);
    address_ = box(QStringLiteral("proxyAddress"), QStringLiteral("http://主机:端口"), this);
    address_->setToolTip(QStringLiteral("http://、socks5:// 或 socks5h://，主机和端口"));
    user_ = box(QStringLiteral("proxyUser"), QStringLiteral("用户名"), this);
    user_->setFixedWidth(80);
    password_ = box(QStringLiteral("proxyPassword"), QStringLiteral("密码"), this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setFixedWidth(80);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mode_);
    row->addWidget(address_, 1);
    row->addWidget(user_);
    row->addWidget(password_);

    // Adding items to the empty combo box has already selected index 0, before the connection
    // below exists, so the boxes are set once by hand.
    enableBoxes();
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] { enableBoxes(); });
}

void ProxyRow::enableBoxes() {
    // An index of -1, no choice, counts as not manual too.
    const bool manual = mode_->currentIndex() == static_cast<int>(ProxyMode::Manual);
    address_->setEnabled(manual);
    user_->setEnabled(manual);
    password_->setEnabled(manual);
}

}  // namespace quill::shell
