/*
 * Shows the result of a sync in one window that is filled anew each time. showFinished sets the
 * texts, remembers the report's path and shows the window, and place then moves it to the corner.
 * The button hands the remembered path on through openReportRequested and opens nothing itself.
 */
#include "shell/sync_completion_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/qt_text.h"

namespace quill::shell {

SyncCompletionWindow::SyncCompletionWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("syncCompletionWindow"));
    setWindowTitle(QStringLiteral("同步完成！"));
    setAttribute(Qt::WA_StyledBackground);
    auto* heading = new QLabel(QStringLiteral("同步价格库存已经完成："), this);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("syncCounts"));
    csv_ = new QLabel(this);
    csv_->setObjectName(QStringLiteral("syncCsv"));
    csv_->setFixedWidth(244);  // a long file name wraps, nothing is cut
    csv_->setWordWrap(true);
    openReport_ = new QPushButton(QStringLiteral("打开同步报告"), this);
    openReport_->setObjectName(QStringLiteral("openReportButton"));
    // report_ is read at the click, so the button follows the latest call of showFinished.
    connect(openReport_, &QPushButton::clicked, this,
            [this] { emit openReportRequested(report_); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    // Ties the window's size to the layout's hint, so it grows and shrinks with the texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(heading);
    layout->addWidget(counts_, 0, Qt::AlignRight);
    layout->addWidget(csv_);
    layout->addWidget(openReport_, 0, Qt::AlignRight);
}

void SyncCompletionWindow::showFinished(const SyncFinished& finished) {
    const SyncCounts& c = finished.counts;
    // Each arg fills the lowest marker left, so the calls must keep the order of the numbers in
    // the text.
    counts_->setText(QStringLiteral("改价 %1，改库存 %2，下架 %3\n规格变化 %4，失败 %5，未变 %6")
                         .arg(c.price)
                         .arg(c.stock)
                         .arg(c.delisted)
                         .arg(c.shapeChanged)
                         .arg(c.failed)
                         .arg(c.unchanged));
    const QString name = QFileInfo(fromGbk(finished.csvPath)).fileName();
    csv_->setText(finished.written ? QStringLiteral("已更新 ") + name
                                   : QStringLiteral("CSV文件没有写入：") + name);
    csv_->setToolTip(fromGbk(finished.csvPath));
    report_ = fromGbk(finished.reportPath);
    // An empty path means there is no report to open.
    openReport_->setEnabled(!report_.isEmpty());
    openReport_->setToolTip(report_);
    show();
    raise();
    // Comes after show(), because frameGeometry() can't include the title bar before the window
    // has been shown.
    place();
}

void SyncCompletionWindow::place() {
    adjustSize();
    // Inside the area panels leave free, at its bottom right.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // QRect's right() is left + width − 1, hence the + 1. With 1920 free pixels from 0 and a
        // frame 260 wide, x is 1919 + 1 − 260 − 10 = 1650, which leaves a gap of 10.
        const QRect free = screen->availableGeometry();
        move(free.right() + 1 - frameGeometry().width() - 10,
             free.bottom() + 1 - frameGeometry().height() - 10);
    }
}

}  // namespace quill::shell
