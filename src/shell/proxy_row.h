#pragma once
// The settings page's "网络代理" row (its label is the page's): none, the system's, or one
// proxy typed in with an optional user name and password. Its controls are rows of the
// settings table, which the page binds and shows by their object names; "保存配置" writes them
// with the rest and the session puts them in force for the next request.

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace quill::shell {

class ProxyRow : public QWidget {
    Q_OBJECT
  public:
    explicit ProxyRow(QWidget* parent = nullptr);

    // The boxes take text only for a manual proxy (shown greyed otherwise, as typed).
    void enableBoxes();

  private:
    QComboBox* mode_;
    QLineEdit* address_;
    QLineEdit* user_;
    QLineEdit* password_;
};

}  // namespace quill::shell
