#pragma once
// "打包": the package of a CSV file (engine/output_package.h) written on a task, the user told
// on the UI thread how it went.

#include <QObject>
#include <atomic>
#include <string>

namespace quill {
class TaskRunner;
}

namespace quill::shell {

class Desktop;

class OutputPacker : public QObject {
    Q_OBJECT
  public:
    OutputPacker(TaskRunner& tasks, Desktop& desktop, QObject* parent = nullptr);

    // Packs the CSV file and its picture folder; a second request while one is being written
    // is not taken.
    // thisComputerOnly: its picture references name this computer's folders.
    void pack(const std::string& csvPath, bool thisComputerOnly);

  signals:
    // The package has been written (or not) and the user told.
    void finished();

  private:
    TaskRunner& tasks_;
    Desktop& desktop_;
    std::atomic<bool> busy_{false};
};

}  // namespace quill::shell
