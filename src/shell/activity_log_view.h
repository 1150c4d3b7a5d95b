#pragma once
// The "操作记录" box. Lines arrive from every thread; the view collects them and appends
// them in batches on the UI thread, at most every 50 ms, so a long run never floods the
// window. It keeps the newest kMaxLines lines.

#include <QPlainTextEdit>
#include <QTimer>
#include <mutex>
#include <string>
#include <vector>

#include "common/activity_log.h"

namespace quill::shell {

class ActivityLogView : public QPlainTextEdit, private ActivityLogListener {
    Q_OBJECT
  public:
    static constexpr int kMaxLines = 500000;

    ActivityLogView(ActivityLog& log, QWidget* parent = nullptr);
    ~ActivityLogView() override;

    // Shows every line appended so far, now.
    void flushNow();

  signals:
    void linesShown(int count);

  private:
    void lineAppended(const std::string& line) override;

    ActivityLog& log_;
    QTimer flushTimer_;
    std::mutex pendingMutex_;
    std::vector<std::string> pending_;
    bool wakePosted_ = false;
};

}  // namespace quill::shell
