/*
 * Writes one package at a time on a background task and reports back on the thread this object
 * lives in. busy_ is claimed in pack() and given back once the result arrives or the task fails to
 * start.
 */
#include "shell/output_packer.h"

#include <QMetaObject>
#include <optional>

#include "common/task_runner.h"
#include "engine/output_package.h"
#include "engine/output_target.h"
#include "shell/desktop.h"
#include "texts/user_texts.h"

namespace quill::shell {

OutputPacker::OutputPacker(TaskRunner& tasks, Desktop& desktop, QObject* parent)
    : QObject(parent), tasks_(tasks), desktop_(desktop) {}

void OutputPacker::pack(const std::string& csvPath, bool thisComputerOnly) {
    // The empty path is tested first, so it never claims busy_; exchange() tests and claims in one
    // step.
    if (csvPath.empty() || busy_.exchange(true)) {
        return;
    }
    const bool started =
        tasks_.start(TaskKind::FileWrite, [this, csvPath, thisComputerOnly](std::stop_token) {
            const std::optional<Problem> problem = writePackage(OutputTarget::fromPath(csvPath));
            const UserText told = problem
                                      ? userText(*problem)
                                      : packageWrittenText(packagePath(csvPath), thisComputerOnly);
            QMetaObject::invokeMethod(
                this,
                [this, told] {
                    // Cleared before the user is told, so a pack() call made from finished() is
                    // accepted.
                    busy_ = false;
                    desktop_.message(told);
                    emit finished();
                },
                Qt::QueuedConnection);
        });
    if (!started) {
        busy_ = false;
    }
}

}  // namespace quill::shell
