#pragma once
// The list buttons and "列表菜单": import, export, delete, clear, copy, open in the browser
// and in the spreadsheet program. They work on ItemList itself; the view follows through the
// model.

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <thread>

#include "common/item_list.h"

class QMenu;
class QTableView;

namespace quill::shell {

class Desktop;
class ItemListModel;

class ListOperations : public QObject {
    Q_OBJECT
  public:
    ListOperations(ItemList& list, ItemListModel& model, QTableView& view, Desktop& desktop,
                   std::string programFolder, QObject* parent = nullptr);
    ~ListOperations() override;

    void importList();
    void exportList();
    void deleteSelected();
    void clearList();
    void copyAddress();
    void copyName();
    void openAddress();
    void openInSpreadsheet();

    // The selected row, or with several selected the view's current one among them.
    std::optional<ItemListRow> currentRow() const;

    // "列表菜单", built once; shown by a right-click in the list.
    QMenu* listMenu() const { return menu_; }

  signals:
    // The spreadsheet file has been written (or not) and handed to the desktop.
    void spreadsheetDone(const QString& path, bool written);

  private:
    void buildMenu();
    void showMenu(const QPoint& position);

    ItemList& list_;
    ItemListModel& model_;
    QTableView& view_;
    Desktop& desktop_;
    const std::string programFolder_;
    QMenu* menu_ = nullptr;
    std::thread spreadsheetWriter_;
};

}  // namespace quill::shell
