#pragma once
// "退出程序？": modal for the whole program while it is open. "确 定" ends the process at once,
// a collection run or page walk notwithstanding; "取 消" only closes the window.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace quill::shell {

class ExitConfirmWindow : public QDialog {
    Q_OBJECT
  public:
    // endProgram ends the process; by default at once, without waiting for any worker.
    explicit ExitConfirmWindow(std::function<void()> endProgram = {}, QWidget* parent = nullptr);

    // Opens the window (or brings it forward) without blocking the caller. runNote, when a
    // run goes, says below the question what ending the program does to it.
    void openConfirmation(const QString& runNote = {});
    // The exit has been chosen and waits: the note says for what, and the buttons are off.
    void showWaiting(const QString& note);

  private:
    void arrange(const QString& runNote);

    std::function<void()> endProgram_;
    QLabel* runNote_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Ends the process at once: no destructor runs, no worker thread is waited for.
[[noreturn]] void endProgramNow();

}  // namespace quill::shell
