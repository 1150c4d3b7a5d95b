/*
 * Hands the plan's pending items to the workers, journals the copied rows and ends the run early
 * on request or when the call limit is spent. A worker loops through checkpoint, next item and
 * processItem until nothing is left. The counts change under csvMutex_ inside a gate output, so
 * they stand still once gate_.stop() has returned true. openJournal must succeed before
 * appendCsvRow can store a row.
 */
#include "engine/run.h"

#include <cerrno>

#include "common/gbk_literal.h"
#include "common/time_text.h"
#include "engine/csv_row.h"

namespace quill {

// references_ is built from plan_, so plan_ must stay declared before it in the class. Both counts
// start at the rows already journaled: with 40 of 100 kept, the first item to end is number 41.
Run::Run(const RunEnvironment& environment, RunListener& listener,
         const std::atomic<bool>& heldFlag, RunPlan plan)
    : env_(environment),
      listener_(listener),
      held_(heldFlag),
      plan_(std::move(plan)),
      references_(plan_.options, plan_.target.pictureFolder),
      itemsDone_(plan_.fromJournal.journaledBefore),
      successCount_(plan_.fromJournal.journaledBefore) {
    notices_.callLimitPatience = env_.callLimitPatience;
    notices_.answered();  // the patience counts from the start
}

bool Run::openJournal() {
    if (!plan_.fromJournal.resume) {
        return journal_.create(plan_.journalFile, plan_.journal);
    }
    // Unused lines are dropped first, so that every line the run adds stands among used ones,
    // and the first line counts this run's items.
    return (!plan_.fromJournal.compact || compactJournal(plan_.journalFile, plan_.journal)) &&
           journal_.reopen(plan_.journalFile);
}

Run::WorkerTools::WorkerTools(RunGate& gate, ActivityLog& log, bool keepConnections)
    : ahead(gate, log, keepConnections) {
    if (keepConnections) {
        connections.emplace();
    }
}

void Run::work(int worker) {
    WorkerTools tools(gate_, env_.log, env_.network.keepConnections);
    int item = 0;
    for (;;) {
        if (!gate_.checkpoint()) {
            return;  // a stopped worker leaves without a trace; its call ahead ends with it
        }
        // The item called for ahead is this worker's already.
        const int next = tools.ahead.item() != 0 ? tools.ahead.item() : takeNextItem();
        if (next == 0) {
            break;
        }
        item = next;
        processItem(worker, item, tools);
    }
    // A stop can arrive during the last item; such a worker is not counted, so finish is not
    // reached.
    if (gate_.stopped()) {
        return;
    }
    // fetch_add gives the value before the addition, so only the fifth worker out sees 4 + 1 == 5.
    if (workersFinished_.fetch_add(1) + 1 == kWorkers) {
        finish(worker, item);
    }
}

bool Run::stop(int& kept, int& done) {
    // On false, kept and done are left unset.
    if (!gate_.stop()) {
        return false;
    }
    ended_ = true;
    letGo();  // nothing of the run writes any more
    std::lock_guard lock(csvMutex_);
    kept = successCount_;
    done = itemsDone_.load();
    return true;
}

void Run::stopForCallLimit() {
    // Several workers may meet the limit at once; only the one whose stop succeeds announces it.
    if (!gate_.stop()) {
        return;  // stopped already
    }
    ended_ = true;
    letGo();
    int kept = 0;
    {
        std::lock_guard lock(csvMutex_);
        kept = successCount_;
    }
    const auto minutes =
        std::chrono::duration_cast<std::chrono::minutes>(env_.callLimitPatience).count();
    // Written straight to the log, and the events straight to the listener, since the stopped gate
    // would drop them.
    env_.log.append(timeText() + "  淘宝接口调用次数可能已用完（"_gbk + std::to_string(minutes) +
                    " 分钟内所有App参数都没有一次成功的调用）：采集已停止，已采集的 "_gbk +
                    std::to_string(kept) +
                    " 个宝贝保存在采集记录中，稍后再点开始采集即可继续："_gbk + plan_.journalFile +
                    "\r\n");
    env_.log.waitUntilDelivered();  // a worker may still be handing on the run's last lines
    listener_.runEvent(RunProblem{{ProblemCode::CallLimitSpent, plan_.journalFile}});
    listener_.runEvent(RunStateChanged{RunState::Idle, false});
}

void Run::letGo() {
    std::lock_guard lock(letGoMutex_);
    plan_.lock.release();
    plan_.rows.release();
}

// The atomic counter gives each caller its own place and may run past the end: pending items 3 and
// 7 come out as 3, 7, 0, 0.
int Run::takeNextItem() {
    const std::size_t taken = pendingTaken_.fetch_add(1);
    const std::vector<int>& pending = plan_.fromJournal.pending;
    return taken < pending.size() ? pending[taken] : 0;
}

std::string Run::position(int item) const {
    return std::to_string(item) + "/" + std::to_string(plan_.total());
}

void Run::log(std::string line) {
    gate_.outputLine(env_.log, std::move(line));
}

void Run::recordFailure(int item, const std::optional<ItemListRow>& row) {
    gate_.output([&] {
        std::lock_guard lock(csvMutex_);
        ++itemsDone_;
        if (row) {
            failedRows_.emplace_back(item, *row);
        }
    });
}

// Journals the item's row; a row the journal could not take fails its item.
void Run::appendCsvRow(int item, const std::optional<ItemListRow>& listRow,
                       const ItemRecord& record, ItemFailures& failures) {
    JournalRow row{item, plan_.journal.itemIds[static_cast<std::size_t>(item - 1)],
                   plan_.options.outputVersion,
                   plan_.options.outputVersion == OutputVersion::Assistant4
                       ? csvRow4(record, env_.endpoints.mallItemHost)
                       : csvRow5(record)};
    bool journaled = false;
    bool noRoom = false;
    gate_.output([&] {
        std::lock_guard lock(csvMutex_);
        // append can fail without setting errno, as when no file is open; an old ENOSPC would then
        // be reported as a full disk.
        errno = 0;
        // An empty id is refused here because parseRow would not accept its line on reading back.
        journaled = !row.itemId.empty() && journal_.append(row);
        noRoom = !journaled && (errno == ENOSPC || errno == EDQUOT);
        if (journaled) {
            ++successCount_;
            ++itemsDone_;
        }
    });
    // When the gate is stopped the block above may not have run, and that is no failure of the
    // item. recordFailure takes csvMutex_ itself, so it is called only after the block has
    // released it.
    if (!journaled && !gate_.stopped()) {
        failures.push_back({FailureCause::RowUnwritable, "采集记录"_gbk,
                            plan_.journalFile + (noRoom ? "（磁盘已满）"_gbk : std::string())});
        recordFailure(item, listRow);
    }
}

}  // namespace quill
