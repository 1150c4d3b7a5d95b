#pragma once
// The vendor's news and help pages in the main window. With a vendor server they are
// fetched off the UI thread; a page that does not come (an error status, an empty body, no
// connection) shows the program's own notice above the page bundled with the program, never
// the server's error body. Without a vendor server the bundled page shows alone.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <string>

#include "common/task_runner.h"

class QTextBrowser;

namespace quill::shell {

// The scheme and host (and port) of the vendor server followed by `path`; an empty address
// when no vendor server is set.
QUrl vendorPage(const std::string& vendorServerBase, const QString& path);

// The text of a bundled page (resource path), or of a fetched body in UTF-8 or GBK.
QString bundledPage(const QString& resource);
QString pageText(const std::string& body);

// Where a link clicked in a page shown from `page` leads: resolved against the page, and
// only when it is a web address (http or https); empty otherwise.
QUrl webLinkTarget(const QUrl& page, const QUrl& link);

class WebPageLoader : public QObject {
    Q_OBJECT
  public:
    // The fetches run as tasks of the runner; its owner stops and joins them before this
    // loader goes.
    explicit WebPageLoader(TaskRunner& tasks, QObject* parent = nullptr);

    void show(QTextBrowser* view, const QUrl& page, const QString& bundledResource);

  private:
    void put(QTextBrowser* view, const QString& html);

    TaskRunner& tasks_;
};

}  // namespace quill::shell
