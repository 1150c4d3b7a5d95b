#include "shell/collection_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "common/native_path.h"
#include "engine/output_target.h"
#include "session/session.h"
#include "shell/activity_log_view.h"
#include "shell/address_box.h"
#include "shell/column_sharer.h"
#include "shell/desktop.h"
#include "shell/item_list_model.h"
#include "shell/list_operations.h"
#include "shell/qt_text.h"
#include "shell/rule_line.h"
#include "texts/user_texts.h"

namespace quill::shell {
namespace {

QPushButton* button(const QString& text, const QString& name, QSize size, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFixedSize(size);
    return b;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(100);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

CollectionPage::CollectionPage(Session& session, Desktop& desktop, QWidget* parent)
    : QWidget(parent),
      session_(session),
      list_(session.itemList()),
      log_(session.log()),
      desktop_(desktop) {
    setObjectName(QStringLiteral("collectionPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 2, 7, 4);
    layout->setSpacing(5);
    layout->addWidget(buildAddressRow());
    layout->addWidget(buildListPanel(), 2);
    layout->addWidget(buildPathRow());
    layout->addWidget(buildLogFrame(), 1);
    operations_ = new ListOperations(session_, *model_, *view_, desktop_, this);
    auto* panel = view_->parentWidget();
    const std::pair<const char*, void (ListOperations::*)()> listButtons[] = {
        {"deleteButton", &ListOperations::deleteSelected},
        {"clearButton", &ListOperations::clearList},
        {"importButton", &ListOperations::importList},
        {"exportButton", &ListOperations::exportList},
    };
    for (const auto& [name, operation] : listButtons) {
        auto* b = panel->findChild<QPushButton*>(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, operations_, operation);
        listButtons_.push_back(b);
    }
    connect(model_, &ItemListModel::rowCountChanged, this, &CollectionPage::showListButtons);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CollectionPage::showListButtons);
    showRunState(RunStateChanged{RunState::Idle, false});
}

QWidget* CollectionPage::buildAddressRow() {
    auto* row = new QWidget(this);
    addressLabel_ = caption(QStringLiteral("商品地址："), row);
    addressLabel_->setObjectName(QStringLiteral("addressLabel"));
    addressBox_ = new AddressBox(row);
    addressBox_->setFixedHeight(28);
    addButton_ =
        button(QStringLiteral("添加到列表"), QStringLiteral("addToListButton"), QSize(86, 28), row);
    connect(addButton_, &QPushButton::clicked, this,
            [this] { emit addRequested(addressBox_->text()); });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(addressLabel_);
    layout->addWidget(addressBox_, 1);
    layout->addWidget(addButton_);
    layout->addSpacing(36);
    return row;
}

QWidget* CollectionPage::buildListPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("listPanel"));
    view_ = new QTableView(panel);
    view_->setObjectName(QStringLiteral("itemListView"));
    model_ = new ItemListModel(list_, this);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->verticalHeader()->setVisible(false);
    view_->verticalHeader()->setDefaultSectionSize(22);
    // All four columns in sight in the default window, so that ids can be checked at a
    // glance: the name and the address share the room the others leave, and every column
    // keeps what the user drags.
    QHeaderView* header = view_->horizontalHeader();
    header->setHighlightSections(false);
    new ColumnSharer(*view_, 0, 2);
    view_->setColumnWidth(0, 200);
    view_->setColumnWidth(1, 64);
    view_->setColumnWidth(2, 170);
    view_->setColumnWidth(3, 92);
    view_->setMinimumHeight(200);

    auto* countCaption = new QLabel(QStringLiteral("宝贝数："), panel);
    rowCount_ = new QLabel(QStringLiteral("0"), panel);
    rowCount_->setObjectName(QStringLiteral("rowCountLabel"));
    rowCount_->setMinimumWidth(44);
    connect(model_, &ItemListModel::rowCountChanged, rowCount_,
            [this](int rows) { rowCount_->setText(QString::number(rows)); });

    const QSize listButton(80, 24);
    const QSize runButton(91, 30);
    start_ = button(QStringLiteral("开始采集"), QStringLiteral("startButton"), runButton, panel);
    pause_ = button(QStringLiteral("暂停"), QStringLiteral("pauseButton"), runButton, panel);
    stop_ = button(QStringLiteral("停止"), QStringLiteral("stopButton"), runButton, panel);
    pack_ = button(QStringLiteral("打包"), QStringLiteral("packButton"), runButton, panel);
    pack_->setToolTip(
        QStringLiteral("把CSV文件和图片文件夹打包成一个ZIP文件，复制到淘宝助理的电脑上"));
    pack_->setEnabled(false);
    connect(pack_, &QPushButton::clicked, this, [this] { emit packRequested(packableCsv_); });
    showRunState(RunStateChanged{RunState::Idle, false});
    connect(start_, &QPushButton::clicked, this, &CollectionPage::startRequested);
    // One pair of buttons for whichever goes: a copy and a sync never run together.
    connect(pause_, &QPushButton::clicked, this,
            [this] { syncing_ ? emit syncPauseRequested() : emit pauseRequested(); });
    connect(stop_, &QPushButton::clicked, this,
            [this] { syncing_ ? emit syncStopRequested() : emit stopRequested(); });

    auto* count = new QHBoxLayout;
    count->addWidget(countCaption);
    count->addWidget(rowCount_);
    count->addStretch(1);
    auto* side = new QVBoxLayout;
    side->setSpacing(3);
    side->addLayout(count);
    for (const auto& [text, name] :
         {std::pair{QStringLiteral("删除"), QStringLiteral("deleteButton")},
          std::pair{QStringLiteral("清空"), QStringLiteral("clearButton")},
          std::pair{QStringLiteral("导入"), QStringLiteral("importButton")},
          std::pair{QStringLiteral("导出列表"), QStringLiteral("exportButton")}}) {
        side->addWidget(button(text, name, listButton, panel), 0, Qt::AlignHCenter);
    }
    side->addSpacing(2);
    side->addWidget(ruleLine(panel));
    side->addSpacing(4);
    for (QPushButton* b : {start_, pause_, stop_, pack_}) {
        side->addWidget(b, 0, Qt::AlignHCenter);
    }
    side->addStretch(1);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(view_, 1);
    layout->addLayout(side);
    return panel;
}

QWidget* CollectionPage::buildPathRow() {
    auto* row = new QWidget(this);
    pathBox_ = new QLineEdit(row);
    pathBox_->setObjectName(QStringLiteral("pathBox"));
    pathBox_->setFixedHeight(28);
    // However the path got there (typed, pasted, chosen), the picture folder follows it, so
    // the CSV file always lies beside the folder of its name.
    connect(pathBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const std::optional<std::string> path = gbkPathOf(text);
        pathNotGbk_ = !path.has_value();
        session_.setOutputTarget(OutputTarget::fromPath(path.value_or(toGbk(text))));
        showPackable();
    });
    browse_ = button(QStringLiteral("浏览"), QStringLiteral("browseButton"), QSize(86, 28), row);
    connect(browse_, &QPushButton::clicked, this, &CollectionPage::browseForOutput);
    // Beside the path it acts on; the run column has no height to spare.
    sync_ =
        button(QStringLiteral("同步价格库存"), QStringLiteral("syncButton"), QSize(100, 28), row);
    sync_->setToolTip(
        QStringLiteral("按淘宝上现在的价格和库存更新保存路径里的CSV文件，其他内容不变"));
    connect(sync_, &QPushButton::clicked, this, &CollectionPage::syncRequested);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption(QStringLiteral("保存路径："), row));
    layout->addWidget(pathBox_, 1);
    layout->addWidget(browse_);
    layout->addWidget(sync_);
    layout->addSpacing(36);
    return row;
}

QWidget* CollectionPage::buildLogFrame() {
    auto* frame = new QTabWidget(this);
    frame->setObjectName(QStringLiteral("logFrame"));
    logView_ = new ActivityLogView(log_, frame);
    logView_->setObjectName(QStringLiteral("activityLog"));
    frame->addTab(logView_, QStringLiteral("操作记录"));
    frame->setMinimumHeight(130);
    return frame;
}

std::optional<Problem> CollectionPage::completeTypedPath() {
    if (pathNotGbk_) {
        return Problem{ProblemCode::PathNotGbk, toGbk(pathBox_->text())};
    }
    if (pathBox_->text().isEmpty()) {
        return std::nullopt;  // the run names a missing path itself
    }
    // A typed path gets what a chosen one gets: ".csv" when it has no extension, and the
    // refusal of a name without a base name. A relative one would land wherever the program
    // was started from: it goes into the program's output folder, and the box says so.
    std::string path = session_.outputTarget().csvPath;
    if (!path.starts_with('/')) {
        path = session_.programFolder() + "/out/" + path;
    }
    const ChosenOutput result = chooseOutputPath(path);
    if (result.problem) {
        return result.problem;
    }
    if (result.target.csvPath != session_.outputTarget().csvPath) {
        pathBox_->setText(fromGbk(result.target.csvPath));
    }
    return std::nullopt;
}

void CollectionPage::showOutputPath() {
    pathBox_->setText(fromGbk(session_.outputTarget().csvPath));
}

void CollectionPage::browseForOutput() {
    const QString chosen =
        desktop_.saveFileName(QStringLiteral("逗号分隔符文件(*.csv)"), QStringLiteral("csv"),
                              fromGbk(session_.chooserFolder()));
    if (chosen.isEmpty()) {
        return;
    }
    const std::optional<std::string> path = gbkPathOf(chosen);
    if (!path) {
        desktop_.message(userText(Problem{ProblemCode::PathNotGbk, toGbk(chosen)}));
        return;
    }
    const ChosenOutput result = chooseOutputPath(*path);
    session_.setOutputTarget(result.target);
    pathBox_->setText(fromGbk(result.target.csvPath));
    if (result.problem) {
        desktop_.message(userText(*result.problem));
    }
}

void CollectionPage::showRunState(const RunStateChanged& change) {
    // Start while no run goes (its totals announced counts as ended); pause and stop while
    // one does. The caption follows the user's hold alone.
    const bool going = change.state == RunState::Running || change.state == RunState::Paused;
    pause_->setEnabled(going);
    going_ = going;
    stop_->setEnabled(going_ || adding_);
    showPackable();
    pause_->setText(change.held ? QStringLiteral("继续") : QStringLiteral("暂停"));
    // The run writes where it started: the path is the next run's once it has ended.
    if (pathBox_ != nullptr) {
        pathBox_->setReadOnly(going);
        pathBox_->setToolTip(
            going ? QStringLiteral("采集进行中：保存路径在采集结束或停止后才能更改") : QString());
        browse_->setEnabled(!going);
    }
    showListButtons();
}

void CollectionPage::showSyncState(const RunStateChanged& change) {
    syncing_ = change.state == RunState::Running || change.state == RunState::Paused;
    pause_->setEnabled(syncing_);
    stop_->setEnabled(syncing_ || adding_);
    pause_->setText(change.held ? QStringLiteral("继续") : QStringLiteral("暂停"));
    // The sync rewrites the file it started on.
    pathBox_->setReadOnly(syncing_);
    pathBox_->setToolTip(syncing_ ? QStringLiteral("同步进行中：保存路径在同步结束或停止后才能更改")
                                  : QString());
    browse_->setEnabled(!syncing_);
    showListButtons();
}

void CollectionPage::showListButtons() {
    if (listButtons_.size() != 4) {
        return;  // still being built
    }
    // Each button only when it can act. A run copies the rows it started with: they keep
    // their places until it ends.
    const bool rows = model_->rowCount() > 0;
    const bool selected = view_->selectionModel()->hasSelection();
    start_->setEnabled(!going_ && !syncing_ && rows);
    sync_->setEnabled(!going_ && !adding_ && !syncing_);
    listButtons_[0]->setEnabled(!going_ && selected);  // 删除
    listButtons_[1]->setEnabled(!going_ && rows);      // 清空
    listButtons_[2]->setEnabled(!going_);              // 导入
    listButtons_[3]->setEnabled(rows);                 // 导出列表
    operations_->showState(going_, rows, selected);
}

void CollectionPage::setPackable(const std::string& csvPath) {
    packableCsv_ = csvPath;
    showPackable();
}

void CollectionPage::showPackable() {
    // Only the file a run wrote at the path shown: another one would be packed unseen.
    pack_->setEnabled(!going_ && !packableCsv_.empty() &&
                      packableCsv_ == session_.outputTarget().csvPath);
}

void CollectionPage::setAdding(bool adding) {
    adding_ = adding;
    stop_->setEnabled(going_ || adding_ || syncing_);
    showListButtons();
}

void CollectionPage::setIntakeBusy(bool busy) {
    addButton_->setEnabled(!busy);
}

}  // namespace quill::shell
