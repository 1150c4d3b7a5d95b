#pragma once
// The "操作记录" box. Lines arrive from every thread; the view collects them and appends
// them in batches on the UI thread, at most every 50 ms, so a long run never floods the
// window. It keeps the newest kMaxLines lines as the log gave them (GBK) and lays out only the
// lines in sight when it paints: a text document kept a laid-out block per line, about 400
// bytes each, and trimming its top held the UI thread for hundreds of milliseconds a batch.
// A line wider than the box wraps (at a word where it can, anywhere in a long path), so that
// no problem or end line runs off its right edge; the box scrolls a whole line at a time. Whole
// lines are selected with the mouse (shift extends) or Ctrl+A, and copied with Ctrl+C or the
// menu.

#include <QAbstractScrollArea>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "common/activity_log.h"
#include "shell/ui_batch.h"

class QMenu;

namespace quill::shell {

class ActivityLogView : public QAbstractScrollArea, private ActivityLogListener {
    Q_OBJECT
  public:
    static constexpr std::size_t kMaxLines = 100000;

    ActivityLogView(ActivityLog& log, QWidget* parent = nullptr);
    ~ActivityLogView() override;

    // Shows every line appended so far, now.
    void flushNow();

    std::size_t lineCount() const { return lines_.size(); }
    // Line i of those kept, 0 the oldest, without its line end.
    QString lineText(std::size_t i) const;
    bool hasSelection() const;
    // The selected lines, one per line, as Ctrl+C puts them on the clipboard.
    QString selectedText() const;
    void selectAll();
    void copy() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void lineAppended(const std::string& line) override;
    int lineHeight() const;
    int linesInSight() const;
    // Line i as shown: one piece per row the box's width gives it.
    QStringList rowsOf(std::size_t i) const;
    QStringList layOut(std::size_t i, int width) const;
    void updateScrollRanges();
    // The number (counted since the box was made, so trimming does not move it) of the line
    // at viewport height y.
    std::uint64_t numberAt(int y) const;

    ActivityLog& log_;
    UiBatch<std::string> pending_;
    std::deque<std::string> lines_;
    std::uint64_t firstNumber_ = 0;  // the number of lines_.front()
    bool selecting_ = false;
    std::uint64_t anchor_ = 0;
    std::uint64_t cursor_ = 0;
    QMenu* menu_ = nullptr;
    // The rows of the lines laid out lately, by line number, at rowsWidth_: each paint and
    // batch measured and wrapped the lines in sight again.
    static constexpr std::size_t kRowsKept = 4096;
    mutable std::unordered_map<std::uint64_t, QStringList> rows_;
    mutable int rowsWidth_ = 0;
};

}  // namespace quill::shell
