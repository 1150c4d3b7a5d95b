#pragma once
// The list buttons and "列表菜单": import, export, delete, clear, copy, open in the browser
// and in the spreadsheet program. They work on ItemList itself; the view follows through the
// model.

#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "common/item_list.h"
#include "session/session.h"

class QAction;
class QMenu;
class QTableView;

namespace quill::shell {

class Desktop;
class ItemListModel;

class ListOperations : public QObject {
    Q_OBJECT
  public:
    ListOperations(Session& session, ItemListModel& model, QTableView& view, Desktop& desktop,
                   QObject* parent = nullptr);

    void importList();
    void exportList();
    void deleteSelected();
    void clearList();
    void copyAddress();
    void copyName();
    void openAddress();
    void openInSpreadsheet();

    // While a run goes its rows keep their places: deleting, clearing and importing wait.
    void setRunGoing(bool going);

    // The selected row, or with several selected the view's current one among them.
    std::optional<ItemListRow> currentRow() const;

    // "列表菜单", built once; shown by a right-click in the list.
    QMenu* listMenu() const { return menu_; }

  signals:
    // The spreadsheet file has been written (or not) and handed to the desktop.
    void spreadsheetDone(const QString& path, bool written);

  private:
    struct ImportOutcome {
        bool readable = false;
        bool imported = false;  // the file held rows, and they are the list now
        bool held = false;      // a run holds the list's rows: nothing replaced
        int skippedLines = 0;
    };
    // Reads the file and, when it holds rows, makes them the list.
    ImportOutcome importWhilePainting(const std::string& path);
    void buildMenu();
    void showMenu(const QPoint& position);

    Session& session_;
    ItemList& list_;
    ItemListModel& model_;
    QTableView& view_;
    Desktop& desktop_;
    QMenu* menu_ = nullptr;
    QAction* deleteAction_ = nullptr;
};

}  // namespace quill::shell
