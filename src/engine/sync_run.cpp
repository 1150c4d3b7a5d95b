/*
 * Reads the plan's items from the gateway with several workers and records each answer in the
 * journal. openJournal must have returned without a problem before any work call, since it fills
 * the pending list that the workers then read without a lock. Each worker draws the next item from
 * a shared counter, fetches it, appends it to the journal and only then reports it; the last to
 * run out of items calls finish. A stop and a spent call limit both close the gate first, then the
 * journal and the CSV file's lock.
 */
#include "engine/sync_run.h"

#include "common/gbk_literal.h"
#include "common/time_text.h"
#include "engine/item_fetch.h"

namespace quill {

SyncRun::SyncRun(const RunEnvironment& environment, SyncListener& listener, SyncPlan plan)
    : env_(environment), listener_(listener), plan_(std::move(plan)) {
    notices_.callLimitPatience = env_.callLimitPatience;
    notices_.answered();  // the patience counts from the start
}

std::optional<Problem> SyncRun::openJournal() {
    std::unordered_map<std::string, std::int64_t> done;
    if (!journal_.open(plan_.journalFile, plan_.restart, done)) {
        return Problem{ProblemCode::SyncJournalUnwritable, plan_.journalFile};
    }
    // Keeps indexes, not ids, so that log lines count over the whole file: index 7 of 10 shows as
    // 8/10 in a continued sync too.
    for (std::size_t i = 0; i < plan_.itemIds.size(); ++i) {
        if (!done.contains(plan_.itemIds[i])) {
            pending_.push_back(i);
        }
    }
    // Counted from the plan, so journal entries for items no longer in the file do not add to it.
    // With 10 items and 7 pending, progress starts at 3.
    const int before = plan_.total() - static_cast<int>(pending_.size());
    itemsDone_ = before;
    if (before > 0) {
        env_.log.append(timeText() + "  继续上次的同步：已读取 "_gbk + std::to_string(before) +
                        " 个宝贝，还有 "_gbk + std::to_string(pending_.size()) + " 个\r\n"_gbk);
    }
    return std::nullopt;
}

void SyncRun::work(int n) {
    // The document, the matchers and the connections belong to this worker alone and are used
    // again for each of its items.
    XmlDocument xml;
    RegexMatcher pictureMatcher;
    RegexMatcher characterMatcher;
    std::optional<ConnectionCache> connections;
    if (env_.network.keepConnections) {
        connections.emplace();
    }
    for (;;) {
        // A worker that leaves here is not counted as finished, so a stopped sync never reaches
        // finish.
        if (!gate_.checkpoint()) {
            return;
        }
        // Each call gives a different number, so no two workers take the same item. The counter
        // runs past the end, once for each worker that finds nothing left.
        const std::size_t taken = taken_.fetch_add(1);
        if (taken >= pending_.size()) {
            break;
        }
        processItem(n, pending_[taken], xml, pictureMatcher, characterMatcher,
                    connections ? &*connections : nullptr);
    }
    connections.reset();
    // fetch_add gives the value before the addition: the fifth worker gets 4 and finishes the
    // sync. This needs exactly kWorkers calls of work, even when nothing is pending.
    if (!gate_.stopped() && workersFinished_.fetch_add(1) + 1 == kWorkers) {
        finish();
    }
}

std::string SyncRun::position(std::size_t index) const {
    return std::to_string(index + 1) + "/" + std::to_string(plan_.total());
}

void SyncRun::processItem(int n, std::size_t index, XmlDocument& xml, RegexMatcher& pictures,
                          RegexMatcher& characters, ConnectionCache* connections) {
    const std::string& itemId = plan_.itemIds[index];
    ItemFailures failures;
    ItemContext ctx{n,
                    static_cast<int>(index) + 1,
                    plan_.total(),
                    gate_,
                    env_.log,
                    plan_.options,
                    env_.endpoints,
                    {},
                    xml,
                    pictures,
                    characters,
                    &failures,
                    env_.retryWaits,
                    &notices_,
                    nullptr,
                    connections,
                    nullptr};
    std::optional<ItemFailure> failure = fetchItem(ctx, env_.credentials, itemId, env_.busyWait);
    if (gate_.stopped()) {
        return;  // neither read nor failed: the next sync reads it
    }
    std::optional<SourceItem> source;
    if (!failure) {
        source = sourceItemOf(xml);
    } else if (failure->cause == FailureCause::CallLimitSpent) {
        stopForCallLimit();
        return;
    } else if (failure->cause == FailureCause::ItemNotFound) {
        // A missing item is an answer, not a failure: it goes into the journal, so a continued
        // sync does not ask for it again.
        source = SourceItem{SourceItem::State::Gone, {}, {}, {}, {}, failure->detail};
    }
    // Recorded before it is reported, so an item shown as read is in the journal. If the append
    // fails, the source is dropped and the block below takes the failure branch.
    if (source && !journal_.append(itemId, *source)) {
        failure = ItemFailure{FailureCause::RowUnwritable, "同步记录"_gbk, plan_.journalFile};
        source.reset();
    }
    gate_.output([&] {
        if (!source) {
            const std::string line = failureReasonLine(*failure, position(index));
            env_.log.place(line);
            // The workers share failures_. The line must contain 失败原因：, as substr throws when find
            // gives npos.
            std::lock_guard lock(failuresMutex_);
            // The reason without the line's lead and end, for the report.
            std::string reason = line.substr(line.find("失败原因："_gbk));
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
                reason.pop_back();
            }
            failures_[itemId] = reason;
        } else {
            env_.log.place(timeText() + " 线程："_gbk + std::to_string(n) + " 第："_gbk +
                           position(index) + " 个宝贝 读取完成 ID："_gbk + itemId + "\r\n");
        }
        // Failed items count as well, so the progress can reach the total.
        listener_.syncEvent(RunProgress{itemsDone_.fetch_add(1) + 1, plan_.total()});
    });
    env_.log.deliver();
}

bool SyncRun::stop() {
    if (!gate_.stop()) {
        return false;
    }
    ended_ = true;
    letGo();
    return true;
}

void SyncRun::stopForCallLimit() {
    // Several workers may meet the limit at once; only the one whose stop succeeds goes on to
    // report it.
    if (!gate_.stop()) {
        return;
    }
    ended_ = true;
    letGo();
    const auto minutes =
        std::chrono::duration_cast<std::chrono::minutes>(env_.callLimitPatience).count();
    env_.log.append(timeText() + "  淘宝接口调用次数可能已用完（"_gbk + std::to_string(minutes) +
                    " 分钟内所有App参数都没有一次成功的调用）：同步已停止，CSV文件没有改动，"
                    "已读取的宝贝保存在同步记录中，稍后再同步即可继续："_gbk +
                    plan_.journalFile + "\r\n");
    env_.log.waitUntilDelivered();  // a worker may still be handing on the sync's last lines
    listener_.syncEvent(RunProblem{{ProblemCode::CallLimitSpent, plan_.journalFile}});
    listener_.syncEvent(RunStateChanged{RunState::Idle, false});
}

void SyncRun::letGo() {
    // The journal is closed before the lock is released, so whoever takes the lock next finds the
    // journal no longer in use by this sync.
    std::lock_guard lock(letGoMutex_);
    journal_.close();
    plan_.lock.release();
}

}  // namespace quill
