/*
 * Presents the shared list to Qt views as a table of four columns whose row count trails the list
 * until a batch is applied. A change in the list arms a wake-up, flushNow takes the waiting
 * changes, and apply replays them one by one between the signals Qt demands, moving shown_ along.
 * Reads go the other way: data asks cell, which carries a shown row number through the changes
 * still to be applied to find the row in the list.
 */
#include "shell/item_list_model.h"

#include <array>

#include "shell/qt_text.h"

namespace quill::shell {
namespace {

// The reference points into the row, so cell copies the text while the list's lock is still held.
const std::string& field(const ItemListRow& row, int column) {
    switch (column) {
        case 0:
            return row.name;
        case 1:
            return row.price;
        case 2:
            return row.address;
        default:
            return row.itemId;
    }
}

}  // namespace

ItemListModel::ItemListModel(ItemList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), wake_(this, [this] { flushNow(); }) {
    list_.attachListener(this);
    flushNow();
}

// The list must not call a listener that is gone.
ItemListModel::~ItemListModel() {
    list_.detachListener();
}

// A table's cells have no children, so a valid parent has no rows.
int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= shown_ ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const std::optional<std::string> text =
        cell(static_cast<std::size_t>(index.row()), index.column());
    return text ? QVariant(fromGbk(*text)) : QVariant();
}

// Shown row 5 with a removal of row 2 pending is read from list row 4. Were row 4 removed next,
// the cell would be empty, because its own row is gone.
std::optional<std::string> ItemListModel::cell(std::size_t row, int column) const {
    // The list's changes are kept under its lock: the rows and the changes not yet applied are
    // one consistent picture.
    return list_.withRowsAndChanges(
        [&](const std::vector<ItemListRow>& rows,
            const std::vector<ItemListChange>& untaken) -> std::optional<std::string> {
            std::size_t at = row;
            bool gone = false;  // the row shown there was removed or replaced since
            const auto follow = [&](const ItemListChange& change) {
                // Appended rows go to the end and shift nothing before them.
                if (gone || change.kind == ItemListChange::Kind::Appended) {
                    return;
                }
                if (change.kind == ItemListChange::Kind::Reset || at == change.value) {
                    gone = true;
                } else if (at > change.value) {
                    --at;
                }
            };
            // The rest of the batch is older than the changes still in the list, so it is followed
            // first: each removal's number counts rows as they stood after the changes before it.
            for (std::size_t i = applied_; i < applying_.size(); ++i) {
                follow(applying_[i]);
            }
            for (const ItemListChange& change : untaken) {
                follow(change);
            }
            if (gone || at >= rows.size()) {
                return std::nullopt;
            }
            return field(rows[at], column);
        });
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const std::array<QString, 4> headers{QStringLiteral("名称"), QStringLiteral("价格"),
                                                QStringLiteral("宝贝地址"), QStringLiteral("ID")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4) {
        return headers[static_cast<std::size_t>(section)];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Adds nothing to the batch; the call serves only to have flushNow run later on.
void ItemListModel::changesWaiting() {
    wake_.change([](std::vector<ItemListChange>&) {});
}

void ItemListModel::flushNow() {
    wake_.take();
    std::vector<ItemListChange> changes = list_.takeChanges();
    if (changes.empty()) {
        return;
    }
    applying_ = std::move(changes);
    applied_ = 0;
    // apply moves applied_ on, and each of its branches must do so, or this loop would not end.
    while (applied_ < applying_.size()) {
        apply(applying_[applied_]);
    }
    applying_.clear();
    applied_ = 0;
    emit rowCountChanged(static_cast<int>(shown_));
}

// Between the view's "about to" and "done" signals the change counts as applied, so that the
// view reads the rows before it and after it, each as it was told.
void ItemListModel::apply(ItemListChange change) {
    switch (change.kind) {
        // Here value is a number of rows: with 10 shown, 3 appended become rows 10 to 12.
        case ItemListChange::Kind::Appended: {
            const int first = static_cast<int>(shown_);
            beginInsertRows({}, first, first + static_cast<int>(change.value) - 1);
            ++applied_;
            shown_ += change.value;
            endInsertRows();
            break;
        }
        // Here value is the row's number. One beyond the shown rows is counted as applied without
        // telling the view, which knows no such row.
        case ItemListChange::Kind::Removed: {
            if (change.value >= shown_) {
                ++applied_;
                return;
            }
            const int row = static_cast<int>(change.value);
            beginRemoveRows({}, row, row);
            ++applied_;
            --shown_;
            endRemoveRows();
            break;
        }
        // Here value is the new row count, which replaces shown_ outright.
        case ItemListChange::Kind::Reset:
            beginResetModel();
            ++applied_;
            shown_ = change.value;
            endResetModel();
            break;
    }
}

}  // namespace quill::shell
