#pragma once
// ItemList: the rows to copy. Appends come from the window, the page walks and imports at
// once; every append or removal is one step, and a reader always gets whole cells.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/listener_set.h"

namespace quill {

struct ItemListRow {
    std::string name;     // "名称"
    std::string price;    // "价格"
    std::string address;  // "宝贝地址"
    std::string itemId;   // "ID"

    bool operator==(const ItemListRow&) const = default;
};

// One change of the list as its listener takes it: rows appended at the end, one row removed,
// or the whole list replaced.
struct ItemListChange {
    enum class Kind { Appended, Removed, Reset };
    Kind kind;
    std::size_t value;  // the rows appended, the removed row's index, the rows after a reset

    bool operator==(const ItemListChange&) const = default;
};

// Told that changes wait to be taken (ItemList::takeChanges): once for any number of them, with
// no lock of the list held, on the thread that made one or on one telling already. So it may
// take its own locks and read the list.
class ItemListListener {
  public:
    virtual ~ItemListListener() = default;
    virtual void changesWaiting() = 0;
};

class ItemList {
  public:
    void append(ItemListRow row);
    void appendAll(std::vector<ItemListRow> rows);
    // Appends the rows whose item id is neither in the list nor earlier among them, as one
    // step (two walks at once cannot both add an id); returns how many were left out.
    std::size_t appendNew(std::vector<ItemListRow> rows);
    // False, and nothing changed, while rows are held.
    bool replaceAll(std::vector<ItemListRow> rows);
    bool clear() { return replaceAll({}); }
    // False, and nothing changed, for a held row or an index beyond the list.
    bool removeAt(std::size_t index);

    // A run holds the rows present at its start, so that each keeps its place until the run
    // ends: removing them or replacing the list is refused meanwhile, appends go on (they are
    // for the next run). Returns the number of rows held; one hold at a time.
    std::size_t holdRows();
    void releaseRows();
    std::size_t heldRows() const;

    std::size_t size() const;
    std::optional<ItemListRow> rowAt(std::size_t index) const;
    std::vector<ItemListRow> rows() const;

    // One listener (the front end), attached once. Its first change is a Reset to the rows present
    // then, so a view attached while rows arrive neither misses nor repeats one.
    void attachListener(ItemListListener* listener);
    // Once this returns the listener is not told again (a telling in progress is waited for)
    // and no more changes are kept. Never call it while holding a lock the listener takes.
    void detachListener();
    // The changes since the last take, in order: appends in a row are one, a reset replaces
    // what came before it. Kept only while a listener is attached.
    std::vector<ItemListChange> takeChanges();

    // Runs f(rows, changes not taken yet) under the lock: a listener reading a row as it showed
    // it follows those changes back. f must not call back into the list.
    template <typename F>
    auto withRowsAndChanges(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(static_cast<const std::vector<ItemListRow>&>(rows_),
                 static_cast<const std::vector<ItemListChange>&>(changes_));
    }

    // Runs f(rows) under the lock, to read the list as one step without copying it. f must
    // not call back into the list.
    template <typename F>
    auto withRows(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(static_cast<const std::vector<ItemListRow>&>(rows_));
    }

    // Calls visit(row) for each of the first `count` rows in order, holding the lock for at
    // most `step` rows at a time and calling between() without it after each step but the
    // last, so that others (the window painting the list) get in. False, part visited, when
    // one of them moved between two steps (appends after them do not count) or the list is
    // shorter.
    template <typename Visit, typename Between>
    bool visitFirstInSteps(std::size_t count, std::size_t step, Visit&& visit,
                           Between&& between) const {
        std::uint64_t seen = 0;
        for (std::size_t at = 0;;) {
            {
                std::lock_guard lock(mutex_);
                if (at == 0) {
                    seen = reshapes_;
                } else if (reshapes_ != seen) {
                    return false;
                }
                if (count > rows_.size()) {
                    return false;
                }
                const std::size_t end = std::min(count, at + std::max<std::size_t>(step, 1));
                for (; at < end; ++at) {
                    visit(static_cast<const ItemListRow&>(rows_[at]));
                }
                if (at == count) {
                    return true;
                }
            }
            between();
        }
    }

  private:
    void appendLocked(std::vector<ItemListRow> rows);
    void forget(const ItemListRow& row);
    // Keeps a change for the listener, if one is attached; under the lock.
    void record(ItemListChange change);
    // Tells the listener of the changes recorded, after the lock is let go: the first thread to
    // find changes untold tells until none are left, the others leave it to that one.
    void tell();

    mutable std::mutex mutex_;
    std::vector<ItemListRow> rows_;
    std::unordered_map<std::string, std::size_t> idCounts_;  // rows per item id
    std::uint64_t reshapes_ = 0;  // counts removals and replacements: rows that moved
    std::size_t held_ = 0;
    ItemListListener* attached_ = nullptr;  // changes are kept while one is
    std::vector<ItemListChange> changes_;
    bool untold_ = false;   // changes recorded since the listener was last told
    bool telling_ = false;  // a thread is telling the listener
    ListenerSet<ItemListListener> listener_;
};

// The hold of a run on its rows, let go when it ends or goes.
class HeldRows {
  public:
    HeldRows() = default;
    explicit HeldRows(ItemList& list) : list_(&list), count_(list.holdRows()) {}
    ~HeldRows() { release(); }
    HeldRows(HeldRows&& other) noexcept
        : list_(std::exchange(other.list_, nullptr)), count_(other.count_) {}
    HeldRows& operator=(HeldRows&& other) noexcept {
        if (this != &other) {
            release();
            list_ = std::exchange(other.list_, nullptr);
            count_ = other.count_;
        }
        return *this;
    }
    HeldRows(const HeldRows&) = delete;
    HeldRows& operator=(const HeldRows&) = delete;

    std::size_t count() const { return count_; }
    void release() {
        if (list_ != nullptr) {
            std::exchange(list_, nullptr)->releaseRows();
        }
    }

  private:
    ItemList* list_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace quill
