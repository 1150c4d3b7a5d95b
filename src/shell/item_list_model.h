#pragma once
// ItemList as the table of the collection page. The list keeps its changes and tells of them on
// whatever thread made them (page walks append thousands of rows a second); the model takes
// and applies them in batches on the UI thread, at most every 50 ms. It holds no copy of the
// rows: a cell is read from the list, through the changes not applied yet, so a shown row keeps
// showing its own row (or nothing, once the list has dropped it) until the next batch.

#include <QAbstractTableModel>
#include <optional>
#include <string>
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

    // Applies every change made so far, now.
    void flushNow();

  signals:
    // After each batch: the number of rows shown, which is ItemList's count at that moment.
    void rowCountChanged(int rows);

  private:
    void changesWaiting() override;
    void apply(ItemListChange change);
    std::optional<std::string> cell(std::size_t row, int column) const;

    ItemList& list_;
    std::size_t shown_ = 0;
    // The batch being applied (UI thread only): its changes from applied_ on are not shown yet.
    std::vector<ItemListChange> applying_;
    std::size_t applied_ = 0;
    UiBatch<ItemListChange> wake_;  // only its wake-up: the changes stay in the list
};

}  // namespace quill::shell
