#include "engine/collection_run.h"

#include "common/gbk_literal.h"
#include "common/time_text.h"
#include "engine/replacements.h"
#include "engine/run.h"

namespace quill {

CollectionController::CollectionController(RunEnvironment environment, RunListener& listener)
    : environment_(std::move(environment)), listener_(listener) {}

CollectionController::~CollectionController() {
    stopRun();
    waitForWorkers();
}

PlannedRun CollectionController::planRun() const {
    return quill::planRun(environment_.itemList, environment_.options.snapshot(),
                          environment_.outputTarget());
}

std::optional<Problem> CollectionController::startPlanned(RunPlan plan, RunStart how) {
    if (running()) {
        return std::nullopt;
    }
    std::variant<JournalDecision, Problem> decided = decideJournal(plan, how);
    if (auto* problem = std::get_if<Problem>(&decided)) {
        return std::move(*problem);
    }
    followJournal(plan, std::move(std::get<JournalDecision>(decided)));
    // A file with rows is replaced or added to only by the seller's choice, and only by rows
    // of its kind (the journal's settings may have changed the plan's).
    if (auto problem = checkCsvWrite(plan)) {
        return problem;
    }
    const bool resume = plan.fromJournal.resume;
    const int journaled = plan.fromJournal.journaledBefore;
    const int ignored = plan.fromJournal.ignoredLines;
    const int left = plan.fromJournal.leftRows;
    const int repeats = plan.repeats;
    const int total = plan.total();
    const std::string journalFile = plan.journalFile;
    const std::string replacements = replacementsInForce(plan.options);
    held_ = false;  // a hold belongs to the run it paused; a new run starts going
    auto run = std::make_shared<Run>(environment_, listener_, held_, std::move(plan));
    if (!run->openJournal()) {
        return Problem{ProblemCode::JournalUnwritable, journalFile};
    }
    if (repeats > 0) {
        environment_.log.append(timeText() + "  列表中有 "_gbk + std::to_string(repeats) +
                                " 行与前面的宝贝重复，每个宝贝只采集一次\r\n"_gbk);
    }
    if (!replacements.empty()) {
        environment_.log.append(timeText() + replacements + "\r\n");
    }
    if (resume) {
        environment_.log.append(timeText() + "  继续上次未完成的采集：已完成 "_gbk +
                                std::to_string(journaled) + "/" + std::to_string(total) +
                                " 个宝贝\r\n"_gbk);
        if (ignored > 0) {
            environment_.log.append(timeText() + "  采集记录中有 "_gbk + std::to_string(ignored) +
                                    " 行不完整或无法使用，已略过\r\n"_gbk);
        }
        if (left > 0) {
            environment_.log.append(timeText() + "  采集记录中有 "_gbk + std::to_string(left) +
                                    " 个宝贝已不在列表中，已从记录中去掉\r\n"_gbk);
        }
        // Before any worker's own progress, which counts on from it.
        listener_.runEvent(RunProgress{journaled, total});
    }
    run_ = std::move(run);
    // Told before any worker starts: a short run's workers may finish before this returns.
    listener_.runEvent(RunStateChanged{RunState::Running, held_});
    for (int n = 1; n <= Run::kWorkers; ++n) {
        // The workers keep their run alive; a stop reaches them through its gate.
        if (!environment_.tasks.start(TaskKind::RunWorker,
                                      [run = run_, n](std::stop_token) { run->work(n); })) {
            // The program is closing: the workers already started leave at once.
            int kept = 0;
            int done = 0;
            if (run_->stop(kept, done)) {
                listener_.runEvent(RunStateChanged{RunState::Idle, false});
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void CollectionController::pauseOrResume() {
    held_ = !held_;
    if (run_) {
        held_ ? run_->hold() : run_->release();
    }
    RunState state = RunState::Idle;
    if (running()) {
        state = held_ ? RunState::Paused : RunState::Running;
    }
    listener_.runEvent(RunStateChanged{state, held_});
}

bool CollectionController::stopRun() {
    int kept = 0;
    int done = 0;
    if (!run_ || !run_->stop(kept, done)) {
        return false;
    }
    // The last count, which the front end shows beside the log's: an item whose row was
    // journaled as the stop came is counted in both.
    const int total = run_->plan().total();
    listener_.runEvent(RunProgress{done, total});
    const std::string counted = timeText() + "  已停止：已完成 "_gbk + std::to_string(done) + "/" +
                                std::to_string(total) + " 个宝贝，"_gbk;
    if (kept > 0) {
        environment_.log.append(counted + "已采集的 "_gbk + std::to_string(kept) +
                                " 个宝贝保存在采集记录中，再次开始采集即可继续："_gbk +
                                run_->plan().journalFile + "\r\n");
    } else {
        environment_.log.append(counted + "没有采集成功的宝贝。\r\n"_gbk);
    }
    // A worker may still be handing on the run's last lines: they come before the idle state.
    environment_.log.waitUntilDelivered();
    held_ = false;
    listener_.runEvent(RunStateChanged{RunState::Idle, held_});
    return true;
}

bool CollectionController::running() const {
    return run_ && !run_->ended();
}

bool CollectionController::writingCsv() const {
    return run_ && run_->writing();
}

void CollectionController::waitForWorkers() {
    environment_.tasks.waitFor(TaskKind::RunWorker);
}

}  // namespace quill
