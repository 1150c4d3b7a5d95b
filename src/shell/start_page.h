#pragma once
// The page "开始": the introduction, the vendor's news and the button "使用说明".

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

namespace quill::shell {

class StartPage : public QWidget {
    Q_OBJECT
  public:
    explicit StartPage(QWidget* parent = nullptr);

    QTextBrowser* newsView() const { return news_; }

  signals:
    void instructionsRequested();

  private:
    QPlainTextEdit* introduction_;
    QTextBrowser* news_;
    QPushButton* instructions_;
};

}  // namespace quill::shell
