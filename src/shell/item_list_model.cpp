#include "shell/item_list_model.h"

#include <array>

#include "shell/qt_text.h"

namespace quill::shell {
namespace {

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
    : QAbstractTableModel(parent), list_(list), pending_(this, [this] { flushNow(); }) {
    list_.attachListener(this);
    flushNow();
}

ItemListModel::~ItemListModel() {
    list_.setListener(nullptr);
}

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

std::optional<std::string> ItemListModel::cell(std::size_t row, int column) const {
    // Under the list's lock, which every change reports under too: the list and the changes
    // not yet applied are then one consistent picture.
    return list_.withRows([&](const std::vector<ItemListRow>& rows) -> std::optional<std::string> {
        std::optional<std::size_t> at = row;
        const auto follow = [&at](const Change& change) {
            if (!at) {
                return;
            }
            if (const auto* removed = std::get_if<Removed>(&change)) {
                if (*at == removed->index) {
                    at.reset();
                } else if (*at > removed->index) {
                    --*at;
                }
            } else if (std::holds_alternative<Reset>(change)) {
                at.reset();
            }
        };
        for (std::size_t i = applied_; i < applying_.size(); ++i) {
            follow(applying_[i]);
        }
        pending_.read([&](const std::vector<Change>& pending) {
            for (const Change& change : pending) {
                follow(change);
            }
        });
        if (!at || *at >= rows.size()) {
            return std::nullopt;
        }
        return field(rows[*at], column);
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

void ItemListModel::rowsAppended(std::size_t, const std::vector<ItemListRow>& rows) {
    enqueue(Appended{rows.size()});
}

void ItemListModel::rowRemoved(std::size_t index) {
    enqueue(Removed{index});
}

void ItemListModel::listReset(const std::vector<ItemListRow>& rows) {
    enqueue(Reset{rows.size()});
}

void ItemListModel::enqueue(Change change) {
    pending_.change([&](std::vector<Change>& pending) {
        if (std::holds_alternative<Reset>(change)) {
            pending.clear();  // everything before a reset is replaced by it
        }
        auto* appended = std::get_if<Appended>(&change);
        auto* lastAppended = pending.empty() ? nullptr : std::get_if<Appended>(&pending.back());
        if (appended && lastAppended) {
            lastAppended->count += appended->count;
        } else {
            pending.push_back(change);
        }
    });
}

void ItemListModel::flushNow() {
    std::vector<Change> changes = pending_.take();
    if (changes.empty()) {
        return;
    }
    applying_ = std::move(changes);
    applied_ = 0;
    while (applied_ < applying_.size()) {
        apply(applying_[applied_]);
    }
    applying_.clear();
    applied_ = 0;
    emit rowCountChanged(static_cast<int>(shown_));
}

// Between the view's "about to" and "done" signals the change counts as applied, so that the
// view reads the rows before it and after it, each as it was told.
void ItemListModel::apply(Change change) {
    if (const auto* appended = std::get_if<Appended>(&change)) {
        const int first = static_cast<int>(shown_);
        beginInsertRows({}, first, first + static_cast<int>(appended->count) - 1);
        ++applied_;
        shown_ += appended->count;
        endInsertRows();
    } else if (const auto* removed = std::get_if<Removed>(&change)) {
        if (removed->index >= shown_) {
            ++applied_;
            return;
        }
        const int row = static_cast<int>(removed->index);
        beginRemoveRows({}, row, row);
        ++applied_;
        --shown_;
        endRemoveRows();
    } else if (const auto* reset = std::get_if<Reset>(&change)) {
        beginResetModel();
        ++applied_;
        shown_ = reset->count;
        endResetModel();
    }
}

}  // namespace quill::shell
