#pragma once
// The "操作记录" box. Lines arrive from every thread; the view collects them and appends
// them in batches on the UI thread, at most every 50 ms, so a long run never floods the
// window. It keeps the newest kMaxLines lines.

#include <QPlainTextEdit>
#include <string>

#include "common/activity_log.h"
#include "shell/ui_batch.h"

namespace quill::shell {

class ActivityLogView : public QPlainTextEdit, private ActivityLogListener {
    Q_OBJECT
  public:
    static constexpr int kMaxLines = 500000;

    ActivityLogView(ActivityLog& log, QWidget* parent = nullptr);
    ~ActivityLogView() override;

    // Shows every line appended so far, now.
    void flushNow();

  private:
    void lineAppended(const std::string& line) override;

    ActivityLog& log_;
    UiBatch<std::string> pending_;
};

}  // namespace quill::shell
