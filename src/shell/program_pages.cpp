// The vendor's pages in the window: the news and help pages, their links, and the
// instructions opened in a browser.

#include <QTextBrowser>

#include "shell/desktop.h"
#include "shell/header_bar.h"
#include "shell/help_page.h"
#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/qt_text.h"
#include "shell/start_page.h"
#include "shell/web_page_loader.h"
#include "texts/user_texts.h"

namespace quill::shell {
namespace {

constexpr int kHelpEntry = 6;

}  // namespace

void Program::showInstructions() {
    const QUrl help =
        vendorPage(session_.endpoints().vendorServerBase, QStringLiteral("/vrenqohelp.html"));
    if (help.isValid() && desktop_.openExternally(help)) {
        return;
    }
    if (help.isValid()) {
        desktop_.messageToCopy(notOpenedText(OpenTarget::Instructions, toGbk(help.toString())));
    }
    window_->headerBar()->choose(kHelpEntry);  // the help bundled here
}

void Program::loadWebPages() {
    const std::string& base = session_.endpoints().vendorServerBase;
    const std::pair<QTextBrowser*, QUrl> pages[] = {
        {window_->startPage()->newsView(), vendorPage(base, QStringLiteral("/news.html"))},
        {window_->helpPage()->helpView(), vendorPage(base, QStringLiteral("/vrenqohelp.html"))},
    };
    const QString bundled[] = {QStringLiteral(":/pages/news.html"),
                               QStringLiteral(":/pages/help.html")};
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        QTextBrowser* view = pages[i].first;
        const QUrl page = pages[i].second;
        connect(view, &QTextBrowser::anchorClicked, this,
                [this, view, page](const QUrl& link) { openLink(view, page, link); });
        pageLoader_.show(view, page, bundled[i]);
    }
}

void Program::openLink(QTextBrowser* view, const QUrl& page, const QUrl& link) {
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        view->scrollToAnchor(link.fragment());
        return;
    }
    // Only web pages: a page from the network must not start programs or open local files.
    const QUrl target = webLinkTarget(page, link);
    if (target.isValid() && !desktop_.openExternally(target)) {
        desktop_.messageToCopy(notOpenedText(OpenTarget::WebPage, toGbk(target.toString())));
    }
}

}  // namespace quill::shell
