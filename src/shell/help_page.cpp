#include "shell/help_page.h"

#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace quill::shell {

HelpPage::HelpPage(QWidget* parent)
    : QWidget(parent), toolbar_(new QToolBar(this)), view_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpPage"));
    toolbar_->setObjectName(QStringLiteral("helpToolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The browser buttons are there for their looks; a text browser has nothing to go back to.
    for (const QString& caption : {QStringLiteral("主页"), QStringLiteral("后退"),
                                   QStringLiteral("前进"), QStringLiteral("刷新")}) {
        toolbar_->addAction(caption);
    }
    view_->setObjectName(QStringLiteral("helpView"));
    view_->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(view_, 1);
}

void HelpPage::setViewHeight(int height) {
    view_->setMinimumHeight(height);
}

}  // namespace quill::shell
