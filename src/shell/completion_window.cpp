#include "shell/completion_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "shell/qt_text.h"

namespace quill::shell {
namespace {

QLabel* line(const QString& name, QPoint at, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(QRect(at, QSize(164, 20)));
    return label;
}

}  // namespace

CompletionWindow::CompletionWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("completionWindow"));
    setWindowTitle(QStringLiteral("复制完成！"));
    setFixedSize(260, 200);
    setAttribute(Qt::WA_StyledBackground);
    auto* heading = line(QStringLiteral("completionHeading"), QPoint(8, 8), this);
    heading->setText(QStringLiteral("复制已经完成："));
    total_ = line(QStringLiteral("completionTotal"), QPoint(40, 32), this);
    success_ = line(QStringLiteral("completionSuccess"), QPoint(40, 56), this);
    failure_ = line(QStringLiteral("completionFailure"), QPoint(40, 80), this);
    failedList_ = new QLabel(this);
    failedList_->setObjectName(QStringLiteral("completionFailedList"));
    failedList_->setGeometry(QRect(8, 104, 244, 40));
    failedList_->setWordWrap(true);
    csv_ = new QLabel(this);
    csv_->setObjectName(QStringLiteral("completionCsv"));
    csv_->setGeometry(QRect(8, 144, 244, 20));
    openFolder_ = new QPushButton(QStringLiteral("打开文件夹"), this);
    openFolder_->setObjectName(QStringLiteral("openFolderButton"));
    openFolder_->setGeometry(QRect(160, 168, 92, 26));
    connect(openFolder_, &QPushButton::clicked, this,
            [this] { emit openFolderRequested(folder_); });
}

void CompletionWindow::showCsvOutcome(const CsvOutcome& outcome) {
    const OutputTarget target = OutputTarget::fromPath(outcome.path);
    // The name alone fits; the whole path and the picture folder are a hover away.
    const QString name = QFileInfo(fromGbk(outcome.path)).fileName();
    csv_->setText(outcome.written ? QStringLiteral("已保存到 ") + name
                                  : QStringLiteral("CSV文件没有写入：") + name);
    csv_->setToolTip(fromGbk(outcome.path) + QStringLiteral("\n图片文件夹：") +
                     fromGbk(target.pictureFolder));
    folder_ = fromGbk(target.folderPart);
    openFolder_->setEnabled(outcome.written && !folder_.isEmpty());
}

void CompletionWindow::showCompletion(const RunCompleted& completion) {
    showCounts(completion.counts, completion.failedListPath);
}

void CompletionWindow::showCounts(const RunCounts& counts, const std::string& failedListPath) {
    csv_->setText(QStringLiteral("正在写入CSV文件…"));
    csv_->setToolTip(QString());
    openFolder_->setEnabled(false);
    total_->setText(QStringLiteral("下载总数： ") + QString::number(counts.total));
    success_->setText(QStringLiteral("成功下载： ") + QString::number(counts.success));
    failure_->setText(QStringLiteral("下载失败： ") + QString::number(counts.failure));
    // The name alone fits the window; the whole path is a hover away and in the log.
    const QString path = fromGbk(failedListPath);
    failedList_->setText(path.isEmpty()
                             ? QString()
                             : QStringLiteral("失败的宝贝已存入 ") + QFileInfo(path).fileName() +
                                   QStringLiteral("，导入后开始采集，选择追加即可重试"));
    failedList_->setToolTip(path);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QSize screenSize = screen->geometry().size();
        move(screenSize.width() - width() - 10, screenSize.height() - height() - 30);
    }
    show();
    raise();
}

}  // namespace quill::shell
