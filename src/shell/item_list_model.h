#pragma once
// ItemList as the table of the collection page. The list reports its changes on whatever
// thread made them (page walks append thousands of rows a second); the model keeps them and
// applies them in batches on the UI thread, at most every 50 ms.

#include <QAbstractTableModel>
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
        std::vector<ItemListRow> rows;
    };
    struct Removed {
        std::size_t index;
    };
    struct Reset {
        std::vector<ItemListRow> rows;
    };
    using Change = std::variant<Appended, Removed, Reset>;

    void rowsAppended(std::size_t firstIndex, const std::vector<ItemListRow>& rows) override;
    void rowRemoved(std::size_t index) override;
    void listReset(const std::vector<ItemListRow>& rows) override;
    void enqueue(Change change);
    void apply(Change& change);

    ItemList& list_;
    std::vector<ItemListRow> shown_;
    UiBatch<Change> pending_;
};

}  // namespace quill::shell
