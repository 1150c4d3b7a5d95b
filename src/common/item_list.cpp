/*
 * Keeps a list of rows that several threads may change, and tells one listener about it. A change
 * runs under mutex_, updates the rows and the per-id counts together and records itself; after the
 * lock is released, tell() notifies the listener, which collects the changes with takeChanges.
 * Held rows are the first held_ ones, so appending does not disturb them.
 */
#include "common/item_list.h"

#include <iterator>
#include <unordered_set>
#include <utility>

namespace quill {

void ItemList::append(ItemListRow row) {
    std::vector<ItemListRow> one;
    one.push_back(std::move(row));
    appendAll(std::move(one));
}

void ItemList::appendAll(std::vector<ItemListRow> rows) {
    {
        std::lock_guard lock(mutex_);
        appendLocked(std::move(rows));
    }
    tell();
}

std::size_t ItemList::appendNew(std::vector<ItemListRow> rows) {
    std::unique_lock lock(mutex_);
    std::vector<ItemListRow> fresh;
    fresh.reserve(rows.size());
    std::unordered_set<std::string> taken;
    for (ItemListRow& row : rows) {
        // insert() reports false for an id seen earlier in this batch. With A in the list, the
        // batch A, B, B adds one B and returns 2.
        if (idCounts_.count(row.itemId) == 0 && taken.insert(row.itemId).second) {
            fresh.push_back(std::move(row));
        }
    }
    const std::size_t skipped = rows.size() - fresh.size();
    appendLocked(std::move(fresh));
    lock.unlock();
    tell();
    return skipped;
}

// The caller holds mutex_. An empty batch returns early, so no change of zero rows is recorded.
void ItemList::appendLocked(std::vector<ItemListRow> rows) {
    if (rows.empty()) {
        return;
    }
    const std::size_t first = rows_.size();
    // Ids are counted before the rows are moved, while their strings are still intact.
    for (const ItemListRow& row : rows) {
        ++idCounts_[row.itemId];
    }
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    record({ItemListChange::Kind::Appended, rows_.size() - first});
}

// Counts are kept instead of a plain set because append accepts repeated ids; an id is free for
// appendNew again only when its last row goes.
void ItemList::forget(const ItemListRow& row) {
    const auto at = idCounts_.find(row.itemId);
    if (at != idCounts_.end() && --at->second == 0) {
        idCounts_.erase(at);
    }
}

bool ItemList::replaceAll(std::vector<ItemListRow> rows) {
    std::unique_lock lock(mutex_);
    if (held_ > 0) {
        return false;
    }
    rows_ = std::move(rows);
    idCounts_.clear();
    for (const ItemListRow& row : rows_) {
        ++idCounts_[row.itemId];
    }
    ++reshapes_;
    record({ItemListChange::Kind::Reset, rows_.size()});
    lock.unlock();
    tell();
    return true;
}

bool ItemList::removeAt(std::size_t index) {
    std::unique_lock lock(mutex_);
    if (index >= rows_.size() || index < held_) {
        return false;
    }
    // Must come before the erase, which ends or overwrites the row referred to.
    forget(rows_[index]);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    // Lets visitFirstInSteps notice, between two steps, that rows have moved.
    ++reshapes_;
    record({ItemListChange::Kind::Removed, index});
    lock.unlock();
    tell();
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

void ItemList::attachListener(ItemListListener* listener) {
    {
        std::lock_guard lock(mutex_);
        attached_ = listener;
        listener_.add(listener);
        // Leftovers of an earlier listener are dropped, and the Reset is recorded under the same
        // lock, so later changes count from exactly these rows.
        changes_.clear();
        record({ItemListChange::Kind::Reset, rows_.size()});
    }
    tell();
}

void ItemList::detachListener() {
    ItemListListener* listener = nullptr;
    {
        std::lock_guard lock(mutex_);
        listener = std::exchange(attached_, nullptr);
        changes_.clear();
        untold_ = false;
    }
    if (listener != nullptr) {
        // Done without mutex_, because a telling in progress may need it for takeChanges before it
        // can finish.
        listener_.remove(listener);
    }
}

std::vector<ItemListChange> ItemList::takeChanges() {
    std::lock_guard lock(mutex_);
    return std::exchange(changes_, {});
}

void ItemList::record(ItemListChange change) {
    if (attached_ == nullptr) {
        return;
    }
    untold_ = true;
    if (change.kind == ItemListChange::Kind::Reset) {
        changes_.clear();  // everything before a reset is replaced by it
    } else if (change.kind == ItemListChange::Kind::Appended && !changes_.empty() &&
               changes_.back().kind == ItemListChange::Kind::Appended) {
        // Appends of 2 and then 3 rows become one of 5. A removal between them keeps them apart,
        // since its index depends on the order.
        changes_.back().value += change.value;
        return;
    }
    changes_.push_back(change);
}

void ItemList::tell() {
    std::unique_lock lock(mutex_);
    if (!untold_ || telling_) {
        return;
    }
    telling_ = true;
    // A change made during the callback sets untold_ again and causes another round. telling_ is
    // cleared under the same lock as the last test, so a change cannot slip in between.
    while (std::exchange(untold_, false)) {
        lock.unlock();
        listener_.forEach([](ItemListListener& listener) { listener.changesWaiting(); });
        lock.lock();
    }
    telling_ = false;
}

}  // namespace quill
