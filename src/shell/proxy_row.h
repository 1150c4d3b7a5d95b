#pragma once
// The settings page's "网络代理" row (its label is the page's): none, the system's, or one
// proxy typed in with an optional user name and password. It reads options.ini's [PROXY] when made
// and writes it on "保存配置", which also puts it in force for the next request.

#include <QWidget>
#include <optional>
#include <string>

#include "common/problem.h"
#include "web/proxy_choice.h"

class QComboBox;
class QLineEdit;

namespace quill::shell {

class ProxyRow : public QWidget {
    Q_OBJECT
  public:
    ProxyRow(std::string iniPath, QWidget* parent = nullptr);

    // The row's choice as it stands (texts GBK).
    ProxyChoice choice() const;
    // Why the row cannot be saved: a manual address the client cannot use.
    std::optional<Problem> problem() const;
    // Writes the row into options.ini and puts it in force.
    std::optional<Problem> save();
    // Shows options.ini's setting again (start-up may have changed it).
    void showSaved();

  private:
    void show(const ProxyChoice& choice);
    void enableBoxes();

    const std::string iniPath_;
    QComboBox* mode_;
    QLineEdit* address_;
    QLineEdit* user_;
    QLineEdit* password_;
};

}  // namespace quill::shell
