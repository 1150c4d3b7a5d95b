#include "shell/completion_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/qt_text.h"

namespace quill::shell {
namespace {

constexpr int kTextWidth = 244;

QLabel* line(const QString& name, QWidget* parent, bool wraps = false) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // A fixed width lets a wrapped text take the lines it needs.
    label->setFixedWidth(wraps ? kTextWidth : kTextWidth - 32);
    label->setWordWrap(wraps);
    return label;
}

}  // namespace

CompletionWindow::CompletionWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("completionWindow"));
    setWindowTitle(QStringLiteral("复制完成！"));
    setAttribute(Qt::WA_StyledBackground);
    auto* heading = line(QStringLiteral("completionHeading"), this);
    heading->setText(QStringLiteral("复制已经完成："));
    total_ = line(QStringLiteral("completionTotal"), this);
    success_ = line(QStringLiteral("completionSuccess"), this);
    failure_ = line(QStringLiteral("completionFailure"), this);
    failedList_ = line(QStringLiteral("completionFailedList"), this, true);
    csv_ = line(QStringLiteral("completionCsv"), this, true);
    openFolder_ = new QPushButton(QStringLiteral("打开文件夹"), this);
    openFolder_->setObjectName(QStringLiteral("openFolderButton"));
    connect(openFolder_, &QPushButton::clicked, this,
            [this] { emit openFolderRequested(folder_); });

    // The window takes the size its texts need: a long file name wraps, nothing is cut.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(heading);
    for (QLabel* count : {total_, success_, failure_}) {
        layout->addWidget(count, 0, Qt::AlignRight);
    }
    layout->addWidget(failedList_);
    layout->addWidget(csv_);
    layout->addWidget(openFolder_, 0, Qt::AlignRight);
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
    if (isVisible()) {
        place();  // the file's line may take more room
    }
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
    failedList_->setVisible(!path.isEmpty());
    show();
    raise();
    place();
}

void CompletionWindow::place() {
    adjustSize();
    // Inside the area panels leave free, at its bottom right.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        move(free.right() + 1 - frameGeometry().width() - 10,
             free.bottom() + 1 - frameGeometry().height() - 10);
    }
}

}  // namespace quill::shell
