#pragma once
// ItemList as the table of the collection page. The list reports its changes on whatever
// thread made them (page walks append thousands of rows a second); the model notes them and
// applies them in batches on the UI thread, at most every 50 ms. It holds no copy of the rows:
// a cell is read from the list, through the changes not applied yet, so a shown row keeps
// showing its own row (or nothing, once the list has dropped it) until the next batch.

#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/item_list.h"
#include "shell/ui_batch.h"

namespace quill::shell {

class ItemListModel : public QAbstractTableModel, private ItemListListener {
    Q_OBJECT
  public:
    explicit ItemListModel(ItemList& list, QObject* parent = nullptr);
    ~ItemListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Applies every change reported so far, now.
    void flushNow();

  signals:
    // After each batch: the number of rows shown, which is ItemList's count at that moment.
    void rowCountChanged(int rows);

  private:
    struct Appended {
        std::size_t count;
    };
    struct Removed {
        std::size_t index;
    };
    struct Reset {
        std::size_t count;
    };
    using Change = std::variant<Appended, Removed, Reset>;

    void rowsAppended(std::size_t firstIndex, const std::vector<ItemListRow>& rows) override;
    void rowRemoved(std::size_t index) override;
    void listReset(const std::vector<ItemListRow>& rows) override;
    void enqueue(Change change);
    void apply(Change change);
    std::optional<std::string> cell(std::size_t row, int column) const;

    ItemList& list_;
    std::size_t shown_ = 0;
    // The batch being applied (UI thread only): its changes from applied_ on are not shown yet.
    std::vector<Change> applying_;
    std::size_t applied_ = 0;
    UiBatch<Change> pending_;
};

}  // namespace quill::shell
