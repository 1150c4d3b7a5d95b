#include "common/item_list.h"

#include <unordered_set>

namespace quill {

void ItemList::append(ItemListRow row) {
    std::vector<ItemListRow> one;
    one.push_back(std::move(row));
    appendAll(std::move(one));
}

void ItemList::appendAll(std::vector<ItemListRow> rows) {
    std::lock_guard lock(mutex_);
    appendLocked(std::move(rows));
}

std::size_t ItemList::appendNew(std::vector<ItemListRow> rows) {
    std::lock_guard lock(mutex_);
    std::vector<ItemListRow> fresh;
    fresh.reserve(rows.size());
    std::unordered_set<std::string> taken;
    for (ItemListRow& row : rows) {
        if (idCounts_.count(row.itemId) == 0 && taken.insert(row.itemId).second) {
            fresh.push_back(std::move(row));
        }
    }
    const std::size_t skipped = rows.size() - fresh.size();
    appendLocked(std::move(fresh));
    return skipped;
}

void ItemList::appendLocked(std::vector<ItemListRow> rows) {
    if (rows.empty()) {
        return;
    }
    const std::size_t first = rows_.size();
    for (const ItemListRow& row : rows) {
        ++idCounts_[row.itemId];
    }
    rows_.insert(rows_.end(), rows.begin(), rows.end());
    if (listener_) {
        listener_->rowsAppended(first, rows);
    }
}

void ItemList::forget(const ItemListRow& row) {
    const auto at = idCounts_.find(row.itemId);
    if (at != idCounts_.end() && --at->second == 0) {
        idCounts_.erase(at);
    }
}

bool ItemList::replaceAll(std::vector<ItemListRow> rows) {
    std::lock_guard lock(mutex_);
    if (held_ > 0) {
        return false;
    }
    rows_ = std::move(rows);
    idCounts_.clear();
    for (const ItemListRow& row : rows_) {
        ++idCounts_[row.itemId];
    }
    ++reshapes_;
    if (listener_) {
        listener_->listReset(rows_);
    }
    return true;
}

bool ItemList::removeAt(std::size_t index) {
    std::lock_guard lock(mutex_);
    if (index >= rows_.size() || index < held_) {
        return false;
    }
    forget(rows_[index]);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    ++reshapes_;
    if (listener_) {
        listener_->rowRemoved(index);
    }
    return true;
}

std::size_t ItemList::holdRows() {
    std::lock_guard lock(mutex_);
    held_ = rows_.size();
    return held_;
}

void ItemList::releaseRows() {
    std::lock_guard lock(mutex_);
    held_ = 0;
}

std::size_t ItemList::heldRows() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t ItemList::size() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
}

std::optional<ItemListRow> ItemList::rowAt(std::size_t index) const {
    std::lock_guard lock(mutex_);
    if (index >= rows_.size()) {
        return std::nullopt;
    }
    return rows_[index];
}

std::vector<ItemListRow> ItemList::rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

void ItemList::setListener(ItemListListener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
}

void ItemList::attachListener(ItemListListener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
    if (listener_) {
        listener_->listReset(rows_);
    }
}

}  // namespace quill
