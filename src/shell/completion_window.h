#pragma once
// "复制完成！": the counts of a finished run and the file it wrote, at the bottom right of the
// screen, with a button that opens the file's folder. It blocks nothing; a later run's counts
// replace the earlier ones in the same window.

#include <QWidget>

#include "engine/collection_run.h"

class QLabel;
class QPushButton;

namespace quill::shell {

class CompletionWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CompletionWindow(QWidget* parent = nullptr);

    // The counts and, after failures, the list that retries them.
    void showCounts(const RunCounts& counts, const std::string& failedListPath = {});
    void showCompletion(const RunCompleted& completion);
    // Where the CSV file went, once it is written (or could not be).
    void showCsvOutcome(const CsvOutcome& outcome);

  signals:
    void openFolderRequested(const QString& folder);

  private:
    // Sized to its texts, at the bottom right of the screen's free area.
    void place();

    QLabel* total_;
    QLabel* success_;
    QLabel* failure_;
    QLabel* failedList_;
    QLabel* csv_;
    QPushButton* openFolder_;
    QString folder_;
};

}  // namespace quill::shell
