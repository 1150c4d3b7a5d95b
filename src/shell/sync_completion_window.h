#pragma once
// "同步完成！": what a sync of a CSV file found, at the bottom right of the screen, with a
// button that opens its report. It blocks nothing; a later sync's counts replace these.

#include <QWidget>

#include "engine/sync_events.h"

class QLabel;
class QPushButton;

namespace quill::shell {

class SyncCompletionWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SyncCompletionWindow(QWidget* parent = nullptr);

    void showFinished(const SyncFinished& finished);

  signals:
    void openReportRequested(const QString& reportPath);

  private:
    void place();

    QLabel* counts_;
    QLabel* csv_;
    QPushButton* openReport_;
    QString report_;
};

}  // namespace quill::shell
