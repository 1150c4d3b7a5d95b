/*
 * Runs one sync at a time: start plans the CSV file's sync, opens its journal and launches the
 * workers, which share one SyncRun through a shared_ptr. Pausing and stopping act on that run and
 * tell the listener kept from start. run_ stays set after a sync ends, so running() also asks the
 * run whether it has ended.
 */
#include "engine/sync_controller.h"

#include "common/gbk_literal.h"
#include "common/time_text.h"
#include "engine/sync_run.h"

namespace quill {

SyncController::SyncController(RunEnvironment environment) : environment_(std::move(environment)) {}

// Stopping first means the wait is for workers told to end, not for the whole sync.
SyncController::~SyncController() {
    stop();
    waitForWorkers();
}

// An empty result means there is no problem to show, not that a sync began: it also comes back
// when one is already going or a worker task is refused.
std::optional<Problem> SyncController::start(const std::string& csvPath, bool restart,
                                             SyncListener& listener) {
    if (running()) {
        return std::nullopt;
    }
    PlannedSync planned = planSync(csvPath, environment_.options.snapshot(), restart);
    if (!planned.plan) {
        return planned.problem;
    }
    auto run = std::make_shared<SyncRun>(environment_, listener, std::move(*planned.plan));
    if (std::optional<Problem> problem = run->openJournal()) {
        return problem;
    }
    environment_.log.append(timeText() + "  开始同步价格库存："_gbk + csvPath + "  共 "_gbk +
                            std::to_string(run->plan().total()) + " 个宝贝\r\n"_gbk);
    held_ = false;
    listener_ = &listener;
    run_ = std::move(run);
    // Each task holds its own reference, so a worker still winding down keeps its run alive after
    // a later start replaces run_.
    for (int n = 1; n <= SyncRun::kWorkers; ++n) {
        if (!environment_.tasks.start(TaskKind::RunWorker,
                                      [run = run_, n](std::stop_token) { run->work(n); })) {
            (void)run_->stop();  // the program is closing
            return std::nullopt;
        }
    }
    listener.syncEvent(RunStateChanged{RunState::Running, false});
    return std::nullopt;
}

void SyncController::pauseOrResume() {
    if (!running()) {
        return;
    }
    held_ = !held_;
    held_ ? run_->hold() : run_->release();
    listener_->syncEvent(RunStateChanged{held_ ? RunState::Paused : RunState::Running, held_});
}

bool SyncController::stop() {
    if (!run_ || !run_->stop()) {
        return false;
    }
    environment_.log.append(timeText() +
                            "  同步已停止：CSV文件没有改动，已读取的宝贝保存在同步记录中，"
                            "再次同步即可继续："_gbk +
                            run_->plan().journalFile + "\r\n");
    // A worker may still be handing on the sync's last lines: they come before the idle state.
    environment_.log.waitUntilDelivered();
    held_ = false;
    listener_->syncEvent(RunStateChanged{RunState::Idle, false});
    return true;
}

bool SyncController::running() const {
    return run_ && !run_->ended();
}

void SyncController::waitForWorkers() {
    environment_.tasks.waitFor(TaskKind::RunWorker);
}

}  // namespace quill
