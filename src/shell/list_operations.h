#pragma once
// The list buttons and "列表菜单": import, export, delete, clear, copy, open in the browser
// and in the spreadsheet program. They work on ItemList itself; the view follows through the
// model.

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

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

    // The menu's entries that can act: those of a row need a selected one, those of the list
    // rows, and deleting waits while a run goes (its rows keep their places).
    void showState(bool runGoing, bool hasRows, bool hasSelection);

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
        std::size_t alreadyListed = 0;  // added: the file's rows whose items were listed
    };
    // Reads the file and, when it holds rows, makes them the list or adds them to it.
    ImportOutcome importWhilePainting(const std::string& path, bool append);
    void buildMenu();
    void showMenu(const QPoint& position);

    Session& session_;
    ItemList& list_;
    ItemListModel& model_;
    QTableView& view_;
    Desktop& desktop_;
    QMenu* menu_ = nullptr;
    QAction* deleteAction_ = nullptr;
    std::vector<QAction*> listActions_;  // need rows
    std::vector<QAction*> rowActions_;   // need a selected row
};

}  // namespace quill::shell
