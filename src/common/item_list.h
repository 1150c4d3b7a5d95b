#pragma once
// ItemList: the rows to copy. Appends come from the window, the page walks and imports at
// once; every append or removal is one step, and a reader always gets whole cells.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quill {

struct ItemListRow {
    std::string name;     // "名称"
    std::string price;    // "价格"
    std::string address;  // "宝贝地址"
    std::string itemId;   // "ID"

    bool operator==(const ItemListRow&) const = default;
};

// Told of every change, on the thread that made it, while the list is locked: copy what is
// needed and return; never call back into the list.
class ItemListListener {
  public:
    virtual ~ItemListListener() = default;
    virtual void rowsAppended(std::size_t firstIndex, const std::vector<ItemListRow>& rows) = 0;
    virtual void rowRemoved(std::size_t index) = 0;
    virtual void listReset(const std::vector<ItemListRow>& rows) = 0;
};

class ItemList {
  public:
    void append(ItemListRow row);
    void appendAll(std::vector<ItemListRow> rows);
    void replaceAll(std::vector<ItemListRow> rows);
    void clear() { replaceAll({}); }
    bool removeAt(std::size_t index);
    // Removes the first row, from the top, that the predicate accepts; false when none does.
    bool removeFirst(const std::function<bool(const ItemListRow&)>& accepts);

    std::size_t size() const;
    std::optional<ItemListRow> rowAt(std::size_t index) const;
    std::vector<ItemListRow> rows() const;

    // One listener (the front end); nullptr to detach.
    void setListener(ItemListListener* listener);
    // Sets the listener and tells it the rows present now (listReset), as one step, so that
    // a view attached while rows arrive neither misses nor repeats one.
    void attachListener(ItemListListener* listener);

    // Runs f(rows) under the lock, for operations that must see and change the list as one
    // step. f must not call back into the list.
    template <typename F>
    auto withRows(F&& f) {
        std::lock_guard lock(mutex_);
        return f(rows_);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<ItemListRow> rows_;
    ItemListListener* listener_ = nullptr;
};

}  // namespace quill
