#pragma once
// The page "帮助": the vendor's help page. It has no browser toolbar: the page is shown as
// one text, with nothing to go back or forward to, and its links open in the web browser.

#include <QWidget>

class QTextBrowser;

namespace quill::shell {

class HelpPage : public QWidget {
    Q_OBJECT
  public:
    explicit HelpPage(QWidget* parent = nullptr);

    QTextBrowser* helpView() const { return view_; }
    void setViewHeight(int height);

  private:
    QTextBrowser* view_;
};

}  // namespace quill::shell
