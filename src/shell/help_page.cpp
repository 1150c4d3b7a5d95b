/*
 * Fills the page with one text browser, leaving a one-pixel margin around it.
 */
#include "shell/help_page.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace quill::shell {

HelpPage::HelpPage(QWidget* parent) : QWidget(parent), view_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpPage"));
    view_->setObjectName(QStringLiteral("helpView"));
    // A clicked link is not followed here; the view only emits anchorClicked.
    view_->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
}

void HelpPage::setViewHeight(int height) {
    view_->setMinimumHeight(height);
}

}  // namespace quill::shell
