#pragma once
// The page "采集": the address row, the list with its buttons, the run buttons, the output
// path and the activity log.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/problem.h"
#include "engine/run_events.h"
#include "session/session.h"

class QLabel;
class QPushButton;
class QTableView;
class QLineEdit;

namespace quill::shell {

class ActivityLogView;
class AddressBox;
class Desktop;
class ItemListModel;
class ListOperations;

class CollectionPage : public QWidget {
    Q_OBJECT
  public:
    CollectionPage(Session& session, Desktop& desktop, QWidget* parent = nullptr);

    AddressBox* addressBox() const { return addressBox_; }
    QLabel* addressLabel() const { return addressLabel_; }
    QLineEdit* pathBox() const { return pathBox_; }
    ItemListModel* model() const { return model_; }
    ActivityLogView* logView() const { return logView_; }
    ListOperations* listOperations() const { return operations_; }

    // Shows the output target's path as it is now (start-up).
    void showOutputPath();
    // Before a run or a sync: completes the path typed in the box as "浏览" completes a chosen
    // one, rewriting the box (".csv" added where it has none, a relative path put under the
    // program's output folder), and says what keeps it from being used, if anything.
    std::optional<Problem> completeTypedPath();
    // "浏览": asks for the CSV file and derives the picture folder from it.
    void browseForOutput();

    // The run buttons and the pause caption for the run's state.
    void showRunState(const RunStateChanged& change);
    void setIntakeBusy(bool busy);
    // A sync of the CSV file in the path box goes, is paused or has ended: pause and stop act
    // on it, and no copy starts meanwhile.
    void showSyncState(const RunStateChanged& change);
    // An address, shop or category is being added: "停止" can stop it.
    void setAdding(bool adding);
    // "打包" packs this CSV file (the last one a run wrote); empty: nothing to pack.
    void setPackable(const std::string& csvPath);

  signals:
    void addRequested(const QString& addressBoxText);
    void startRequested();
    void pauseRequested();
    void stopRequested();
    void packRequested(const std::string& csvPath);
    void syncRequested();
    void syncPauseRequested();
    void syncStopRequested();

  private:
    bool pathNotGbk_ = false;
    QWidget* buildAddressRow();
    QWidget* buildListPanel();
    QWidget* buildPathRow();
    QWidget* buildLogFrame();

    Session& session_;
    ItemList& list_;
    ActivityLog& log_;
    Desktop& desktop_;

    QLabel* addressLabel_ = nullptr;
    AddressBox* addressBox_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QTableView* view_ = nullptr;
    ItemListModel* model_ = nullptr;
    QLabel* rowCount_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* pack_ = nullptr;
    QPushButton* sync_ = nullptr;
    std::string packableCsv_;
    bool going_ = false;    // a run goes
    bool adding_ = false;   // an intake or walk goes
    bool syncing_ = false;  // a sync goes
    void showPackable();
    QLineEdit* pathBox_ = nullptr;
    QPushButton* browse_ = nullptr;
    // "删除", "清空", "导入", "导出列表".
    std::vector<QPushButton*> listButtons_;
    void showListButtons();
    ActivityLogView* logView_ = nullptr;
    ListOperations* operations_ = nullptr;
};

}  // namespace quill::shell
