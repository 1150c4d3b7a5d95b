/*
 * Carries out the list commands of the buttons and the context menu. A command changes or reads
 * the shared list directly, and flushNow then brings the model level with it, so that view rows
 * and list rows carry the same numbers. Commands that replace, delete or clear rows can be refused
 * by the list while a run holds them, and the refusal is reported to the user. File and address
 * texts are kept in GBK and converted at the border to Qt. Reading an import and writing the
 * spreadsheet are handed to the session, while the other commands finish within their call.
 */
#include "shell/list_operations.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMetaObject>
#include <QTableView>
#include <QUrl>
#include <algorithm>

#include "common/file_lock.h"
#include "common/native_path.h"
#include "intake/list_edit.h"
#include "intake/list_file.h"
#include "shell/desktop.h"
#include "shell/item_list_model.h"
#include "shell/qt_text.h"
#include "shell/while_painting.h"
#include "texts/user_texts.h"

namespace quill::shell {
namespace {

const QString kListFilter = QStringLiteral("宝贝列表文件(*.txt)");

}  // namespace

ListOperations::ListOperations(Session& session, ItemListModel& model, QTableView& view,
                               Desktop& desktop, QObject* parent)
    : QObject(parent),
      session_(session),
      list_(session.itemList()),
      model_(model),
      view_(view),
      desktop_(desktop) {
    buildMenu();
    // With this policy the view emits customContextMenuRequested instead of handling the
    // right-click itself.
    view_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view_, &QTableView::customContextMenuRequested, this, &ListOperations::showMenu);
}

void ListOperations::buildMenu() {
    // The view is the menu's parent and so deletes it; the menu owns the actions it creates.
    menu_ = new QMenu(QStringLiteral("列表菜单"), &view_);
    menu_->setObjectName(QStringLiteral("listMenu"));
    listActions_.push_back(
        menu_->addAction(QStringLiteral("导出宝贝列表"), this, &ListOperations::exportList));
    rowActions_.push_back(
        menu_->addAction(QStringLiteral("用IE打开宝贝链接"), this, &ListOperations::openAddress));
    listActions_.push_back(menu_->addAction(QStringLiteral("用EXCEL打开宝贝列表"), this,
                                            &ListOperations::openInSpreadsheet));
    menu_->addSeparator();
    rowActions_.push_back(
        menu_->addAction(QStringLiteral("复制宝贝地址"), this, &ListOperations::copyAddress));
    rowActions_.push_back(
        menu_->addAction(QStringLiteral("复制宝贝名称"), this, &ListOperations::copyName));
    deleteAction_ =
        menu_->addAction(QStringLiteral("删除选中宝贝"), this, &ListOperations::deleteSelected);
    menu_->addSeparator();
    // The Delete key removes the selected rows while the list has the focus.
    deleteAction_->setShortcut(QKeySequence::Delete);
    deleteAction_->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut needs a focused widget that holds the action. In the menu alone it would
    // not answer the Delete key in the list.
    view_.addAction(deleteAction_);
}

// A disabled action ignores its shortcut as well, so the last line also governs the Delete key.
void ListOperations::showState(bool runGoing, bool hasRows, bool hasSelection) {
    for (QAction* action : listActions_) {
        action->setEnabled(hasRows);
    }
    for (QAction* action : rowActions_) {
        action->setEnabled(hasSelection);
    }
    deleteAction_->setEnabled(!runGoing && hasSelection);
}

// The position is relative to the viewport, not to the view with its headers. popup returns at
// once.
void ListOperations::showMenu(const QPoint& position) {
    menu_->popup(view_.viewport()->mapToGlobal(position));
}

void ListOperations::importList() {
    // Beside the CSV file lies its failed list, which is imported to retry.
    const QString chosen = desktop_.openFileName(kListFilter, fromGbk(session_.chooserFolder()));
    if (chosen.isEmpty()) {
        return;
    }
    // A path that GBK cannot express is reported and not altered, since an altered one would name
    // another file.
    const std::optional<std::string> exact = gbkPathOf(chosen);
    if (!exact) {
        desktop_.message(userText(Problem{ProblemCode::PathNotGbk, toGbk(chosen)}));
        return;
    }
    const std::string& path = *exact;
    // Rows gathered by hand or by a walk are not replaced without a word.
    bool append = false;
    // An empty list is filled without a question. Otherwise 0 replaces the rows, 1 appends to
    // them, and another answer leaves everything as it was.
    if (const std::size_t rows = list_.size(); rows > 0) {
        const int choice = desktop_.choose(importQuestion(rows));
        if (choice != 0 && choice != 1) {
            return;
        }
        append = choice == 1;
    }
    const ImportOutcome outcome = importWhilePainting(path, append);
    // A file without rows leaves the list alone: clearing it first would lose every row.
    if (!outcome.readable) {
        desktop_.message(listImportedText(false, 0));
        return;
    }
    // Tested before imported, because a refused replacement clears that flag too and would
    // otherwise be reported as a file without items.
    if (outcome.held) {
        desktop_.message(userText(Problem{ProblemCode::ListHeldByRun, {}}));
        return;
    }
    if (!outcome.imported) {
        desktop_.message(userText(Problem{ProblemCode::ListHasNoItems, path}));
        return;
    }
    // Shows the new rows before the message comes up, without waiting for the next batch.
    model_.flushNow();
    desktop_.message(listImportedText(true, outcome.skippedLines, outcome.alreadyListed));
}

ListOperations::ImportOutcome ListOperations::importWhilePainting(const std::string& path,
                                                                  bool append) {
    // Reading a list of a hundred thousand rows and handing them to the list takes a good part
    // of a second: the window goes on painting and showing the run meanwhile.
    ImportOutcome outcome;
    // The work writes to this function's locals by reference, so it relies on runWhilePainting
    // returning only once the work has ended. It touches the list alone; model and view are left
    // to the caller.
    runWhilePainting(session_.tasks(), [this, &path, append, &outcome] {
        ListFileContent content = readListFile(path);
        outcome.readable = content.readable;
        outcome.skippedLines = content.skippedLines;
        // A readable file without rows leaves both imported and held false, which is how
        // importList tells it from a refusal.
        outcome.imported = content.readable && !content.rows.empty();
        if (outcome.imported && append) {
            // Appends go on while a run holds rows.
            outcome.alreadyListed = list_.appendNew(std::move(content.rows));
        } else if (outcome.imported && !list_.replaceAll(std::move(content.rows))) {
            // replaceAll took nothing because a run holds the rows, so the outcome is turned from
            // imported to held.
            outcome.imported = false;
            outcome.held = true;
        }
    });
    return outcome;
}

void ListOperations::exportList() {
    // A copy taken before the dialog opens: rows added or removed while the user picks a name do
    // not affect the file.
    const std::vector<ItemListRow> rows = list_.rows();
    if (rows.empty()) {
        return;
    }
    const QString chosen = desktop_.saveFileName(kListFilter, QStringLiteral("txt"),
                                                 fromGbk(session_.chooserFolder()));
    if (chosen.isEmpty()) {
        return;
    }
    const std::optional<std::string> exact = gbkPathOf(chosen);
    if (!exact) {
        desktop_.message(userText(Problem{ProblemCode::PathNotGbk, toGbk(chosen)}));
        return;
    }
    const std::string& path = *exact;
    // Held until the function returns, so the lock covers the whole write.
    FileLock lock(path);
    if (lock.busy()) {
        desktop_.message(userText(Problem{ProblemCode::ListInUse, path}));
        return;
    }
    desktop_.message(writeListFile(path, rows)
                         ? userText(Notice::ListExported)
                         : userText(Problem{ProblemCode::ListExportFailed, path}));
}

void ListOperations::deleteSelected() {
    model_.flushNow();  // the view's row numbers are the list's from here on
    std::vector<std::size_t> selected;
    for (const QModelIndex& index : view_.selectionModel()->selectedRows()) {
        selected.push_back(static_cast<std::size_t>(index.row()));
    }
    if (selected.empty()) {
        return;
    }
    // The qualified name is needed: plain deleteSelected would find this member, which takes no
    // arguments. A false result means that a run holds the rows.
    if (!quill::deleteSelected(list_, selected)) {
        desktop_.message(userText(Problem{ProblemCode::ListHeldByRun, {}}));
    }
    model_.flushNow();
}

void ListOperations::clearList() {
    // Rows beyond those in sight (a walk's thousands) are not thrown away by one stray click.
    const int rowHeight = std::max(1, view_.verticalHeader()->defaultSectionSize());
    // In a viewport 400 high with rows of 20, 20 rows are in sight: a list of 20 is cleared at
    // once, one of 21 asks first. The lower bound of 1 on the row height rules out a division by
    // zero.
    const std::size_t inSight = static_cast<std::size_t>(view_.viewport()->height() / rowHeight);
    if (const std::size_t rows = list_.size(); rows > inSight) {
        if (desktop_.choose(clearListQuestion(rows)) != 0) {
            return;
        }
    }
    if (!list_.clear()) {
        desktop_.message(userText(Problem{ProblemCode::ListHeldByRun, {}}));
    }
    model_.flushNow();
}

// Flushes first, so that the row number taken from the view fits the list. The view's current row
// may lie outside the selection: with rows 2 and 5 selected, current row 5 is returned, but with
// current row 7 the first entry of the selection is.
std::optional<ItemListRow> ListOperations::currentRow() const {
    model_.flushNow();
    const QModelIndexList selected = view_.selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int current = view_.selectionModel()->currentIndex().row();
    const bool currentSelected = std::any_of(
        selected.begin(), selected.end(), [&](const QModelIndex& i) { return i.row() == current; });
    const int row = currentSelected ? current : selected.constFirst().row();
    return list_.rowAt(static_cast<std::size_t>(row));
}

// With no row selected the clipboard is given an empty text and does not keep its former contents.
void ListOperations::copyAddress() {
    const auto row = currentRow();
    QApplication::clipboard()->setText(row ? fromGbk(row->address) : QString());
}

void ListOperations::copyName() {
    const auto row = currentRow();
    QApplication::clipboard()->setText(row ? fromGbk(row->name) : QString());
}

void ListOperations::openAddress() {
    const auto row = currentRow();
    if (!row) {
        return;
    }
    // Addresses can come from an imported file, so one that fails this test is reported and not
    // handed to the desktop.
    if (!isOpenableAddress(row->address)) {
        desktop_.message(userText(Problem{ProblemCode::AddressNotOpenable, row->address}));
        return;
    }
    // TolerantMode lets QUrl mend small faults in the address, such as a stray percent sign.
    if (!desktop_.openExternally(QUrl(fromGbk(row->address), QUrl::TolerantMode))) {
        desktop_.messageToCopy(notOpenedText(OpenTarget::WebPage, row->address));
    }
}

void ListOperations::openInSpreadsheet() {
    // One workbook at a time: a request while one is written is dropped.
    (void)session_.exportSpreadsheet([this](const std::string& path, bool written) {
        // Messages and the desktop belong to this object's thread, so the result is queued there
        // whichever thread reports it. The path is captured by value because the callback's
        // reference may be gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, path, written] {
                const QString shown = fromGbk(path);
                if (written) {
                    if (!desktop_.openExternally(QUrl::fromLocalFile(shown))) {
                        desktop_.messageToCopy(notOpenedText(OpenTarget::Spreadsheet, path));
                    }
                } else {
                    desktop_.message(userText(Problem{ProblemCode::SpreadsheetUnwritable, path}));
                }
                // Emitted last and in both cases, after the file has been opened or the failure
                // told.
                emit spreadsheetDone(shown, written);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace quill::shell
