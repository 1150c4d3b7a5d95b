/*
 * Gives window tests a started program with shortcuts into its item list, table view, row count
 * label and buttons. Widgets are looked up by object name on each call, so the fixture keeps no
 * widget pointers from one run to the next. The accessors dereference running_, so startProgram()
 * has to come before them and none may be used after endProgram().
 */
#pragma once
// The collection page's list and log box on a running program, for the window tests of the list:
// the tests' classes start the program in init() and end it in cleanup().

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "shell/collection_page.h"
#include "shell/item_list_model.h"
#include "shell/list_operations.h"
#include "shell/main_window.h"
#include "support/program_fixture.h"

namespace quill::test {

class ListPageFixture {
  protected:
    // Declared before running_ and so destroyed after it: the temporary folder outlasts the
    // program started on it.
    test::ProgramFolder folder_;
    std::unique_ptr<test::RunningProgram> running_;

    bool startProgram() {
        running_ = std::make_unique<test::RunningProgram>(folder_);
        return running_->program->start();
    }
    void endProgram() { running_.reset(); }

    shell::MainWindow& window() { return running_->program->mainWindow(); }
    ItemList& list() { return running_->program->itemList(); }
    QTableView* view() { return test::child<QTableView>(window(), "itemListView"); }
    QString rowCount() { return test::child<QLabel>(window(), "rowCountLabel")->text(); }
    shell::ListOperations* operations() { return window().collectionPage()->listOperations(); }
    void press(const char* name) {
        QTest::mouseClick(test::child<QPushButton>(window(), name), Qt::LeftButton);
    }
    void selectRows(const QList<int>& rows) {
        view()->clearSelection();
        for (int row : rows) {
            // Select adds to the selection instead of replacing it, and Rows widens column 0 to
            // the whole row, so {0, 2} leaves row 1 unselected.
            view()->selectionModel()->select(
                view()->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    void fill(std::vector<ItemListRow> rows) {
        list().replaceAll(std::move(rows));
        window().collectionPage()->model()->flushNow();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const ItemListRow& row : list().rows()) {
            out.push_back(row.name);
        }
        return out;
    }
};

}  // namespace quill::test
