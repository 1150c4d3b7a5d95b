#pragma once
// The page "帮助": a toolbar whose buttons do nothing and the vendor's help page.

#include <QWidget>

class QTextBrowser;
class QToolBar;

namespace quill::shell {

class HelpPage : public QWidget {
    Q_OBJECT
  public:
    explicit HelpPage(QWidget* parent = nullptr);

    QTextBrowser* helpView() const { return view_; }
    void setViewHeight(int height);

  private:
    QToolBar* toolbar_;
    QTextBrowser* view_;
};

}  // namespace quill::shell
