/*
 * Fetches web pages for a text browser and falls back to pages bundled as resources.
 * WebPageLoader::show downloads on a task and queues the finished HTML back to the loader's
 * thread, where put sets it. The free functions build the address, decode the body and filter
 * links.
 */
#include "shell/web_page_loader.h"

#include <QFile>
#include <QMetaObject>
#include <QTextBrowser>

#include "shell/qt_text.h"
#include "texts/user_texts.h"
#include "web/http_fetch.h"

namespace quill::shell {

QUrl vendorPage(const std::string& vendorServerBase, const QString& path) {
    if (vendorServerBase.empty()) {
        return {};
    }
    const QUrl base(fromGbk(vendorServerBase));
    if (!base.isValid() || base.host().isEmpty()) {
        return {};
    }
    // Only scheme, host and port are taken from the base; its path and query are dropped. A
    // missing port is −1 and stays unset.
    QUrl page;
    page.setScheme(base.scheme());
    page.setHost(base.host());
    page.setPort(base.port());
    page.setPath(path);
    return page;
}

QString bundledPage(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString pageText(const std::string& body) {
    const QString utf8 = QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    // Bytes that are not UTF-8 decode to the replacement character. The GBK bytes C4 E3 do, as E3
    // can't continue C4, so the body is read as GBK.
    if (!utf8.contains(QChar::ReplacementCharacter)) {
        return utf8;
    }
    return fromGbk(body);
}

// Gives an empty QUrl for anything but http or https with a host, such as a mailto link.
QUrl webLinkTarget(const QUrl& page, const QUrl& link) {
    const QUrl target = page.isValid() ? page.resolved(link) : link;
    const QString scheme = target.scheme().toLower();
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        target.host().isEmpty()) {
        return {};
    }
    return target;
}

namespace {

bool usableAnswer(const TransferOutcome& outcome, const std::string& body) {
    return outcome.answered() && outcome.httpStatus >= 200 && outcome.httpStatus < 300 &&
           body.find_first_not_of(" \t\r\n") != std::string::npos;
}

QString unavailablePage(const QString& bundledResource) {
    // The notice is plain text and is escaped; the bundled page is HTML already and is appended as
    // it is.
    return QStringLiteral("<p style=\"color:#8a3a16\">") +
           fromGbk(userText(Notice::VendorPageUnavailable).text).toHtmlEscaped() +
           QStringLiteral("</p>") + bundledPage(bundledResource);
}

}  // namespace

WebPageLoader::WebPageLoader(TaskRunner& tasks, QObject* parent) : QObject(parent), tasks_(tasks) {}

void WebPageLoader::show(QTextBrowser* view, const QUrl& page, const QString& bundledResource) {
    if (!page.isValid()) {
        // Without an address no task is started and no notice is shown.
        put(view, bundledPage(bundledResource));
        return;
    }
    // The view may be destroyed during the download; the QPointer is then null and the result is
    // dropped.
    QPointer<QTextBrowser> target(view);
    const std::string address = toGbk(page.toString(QUrl::FullyEncoded));
    (void)tasks_.start(
        TaskKind::PageFetch, [this, target, address, bundledResource](std::stop_token stop) {
            HttpFetchOptions options;
            options.stop = stop;
            TransferOutcome outcome;
            options.outcome = &outcome;
            const std::string body = httpFetch(address, options);
            // A stopped fetch leaves the view as it was, without the fallback page.
            if (stop.stop_requested()) {
                return;
            }
            // An error page ("not found", a proxy's notice) is no news and no help.
            const QString html =
                usableAnswer(outcome, body) ? pageText(body) : unavailablePage(bundledResource);
            QMetaObject::invokeMethod(
                this,
                [this, target, html] {
                    if (target) {
                        put(target, html);
                    }
                },
                Qt::QueuedConnection);
        });
}

void WebPageLoader::put(QTextBrowser* view, const QString& html) {
    view->setHtml(html);
}

}  // namespace quill::shell
