#pragma once
// The list's columns fill the view's width: when the window grows or shrinks, the name and
// the address share the difference; when the seller drags a column, the name gives or takes
// what it needs (the address, when the name itself was dragged). Dragged widths stay.

#include <QObject>

class QTableView;
class QWidget;

namespace quill::shell {

class ColumnSharer : public QObject {
    Q_OBJECT
  public:
    ColumnSharer(QTableView& view, int nameColumn, int addressColumn);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fit(int draggedColumn);

    QTableView& view_;
    QWidget* viewport_ = nullptr;
    int name_;
    int address_;
    bool fitting_ = false;
};

}  // namespace quill::shell
