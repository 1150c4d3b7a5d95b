#pragma once
// "复制完成！": the counts of a finished run, at the bottom right of the screen. It blocks
// nothing; a later run's counts replace the earlier ones in the same window.

#include <QWidget>

#include "engine/collection_run.h"

class QLabel;

namespace quill::shell {

class CompletionWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CompletionWindow(QWidget* parent = nullptr);

    // The counts and, after failures, the list that retries them.
    void showCounts(const RunCounts& counts, const std::string& failedListPath = {});
    void showCompletion(const RunCompleted& completion);

  private:
    QLabel* total_;
    QLabel* success_;
    QLabel* failure_;
    QLabel* failedList_;
};

}  // namespace quill::shell
