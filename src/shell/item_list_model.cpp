#include "shell/item_list_model.h"

#include <array>

#include "shell/qt_text.h"

namespace quill::shell {
namespace {

const std::string& cell(const ItemListRow& row, int column) {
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
    : QAbstractTableModel(parent), list_(list), pending_(this, [this] { flushNow(); }) {
    list_.attachListener(this);
    flushNow();
}

ItemListModel::~ItemListModel() {
    list_.setListener(nullptr);
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= shown_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return fromGbk(cell(shown_[static_cast<std::size_t>(index.row())], index.column()));
    }
    return {};
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const std::array<QString, 4> headers{QStringLiteral("名称"), QStringLiteral("价格"),
                                                QStringLiteral("宝贝地址"), QStringLiteral("ID")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4) {
        return headers[static_cast<std::size_t>(section)];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ItemListModel::rowsAppended(std::size_t, const std::vector<ItemListRow>& rows) {
    enqueue(Appended{rows});
}

void ItemListModel::rowRemoved(std::size_t index) {
    enqueue(Removed{index});
}

void ItemListModel::listReset(const std::vector<ItemListRow>& rows) {
    enqueue(Reset{rows});
}

void ItemListModel::enqueue(Change change) {
    pending_.change([&](std::vector<Change>& pending) {
        if (std::holds_alternative<Reset>(change)) {
            pending.clear();  // everything before a reset is replaced by it
        }
        auto* appended = std::get_if<Appended>(&change);
        auto* lastAppended = pending.empty() ? nullptr : std::get_if<Appended>(&pending.back());
        if (appended && lastAppended) {
            lastAppended->rows.insert(lastAppended->rows.end(), appended->rows.begin(),
                                      appended->rows.end());
        } else {
            pending.push_back(std::move(change));
        }
    });
}

void ItemListModel::flushNow() {
    std::vector<Change> changes = pending_.take();
    if (changes.empty()) {
        return;
    }
    for (Change& change : changes) {
        apply(change);
    }
    emit rowCountChanged(static_cast<int>(shown_.size()));
}

void ItemListModel::apply(Change& change) {
    if (auto* appended = std::get_if<Appended>(&change)) {
        const int first = static_cast<int>(shown_.size());
        beginInsertRows({}, first, first + static_cast<int>(appended->rows.size()) - 1);
        shown_.insert(shown_.end(), std::make_move_iterator(appended->rows.begin()),
                      std::make_move_iterator(appended->rows.end()));
        endInsertRows();
    } else if (auto* removed = std::get_if<Removed>(&change)) {
        if (removed->index < shown_.size()) {
            const int row = static_cast<int>(removed->index);
            beginRemoveRows({}, row, row);
            shown_.erase(shown_.begin() + row);
            endRemoveRows();
        }
    } else if (auto* reset = std::get_if<Reset>(&change)) {
        beginResetModel();
        shown_ = std::move(reset->rows);
        endResetModel();
    }
}

}  // namespace quill::shell
