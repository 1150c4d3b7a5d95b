#include "engine/run.h"

#include "common/gbk_literal.h"
#include "common/time_text.h"
#include "engine/csv_row.h"

namespace quill {

Run::Run(const RunEnvironment& environment, RunListener& listener,
         const std::atomic<bool>& heldFlag, RunPlan plan)
    : env_(environment),
      listener_(listener),
      held_(heldFlag),
      plan_(std::move(plan)),
      references_(plan_.options, plan_.target.pictureFolder),
      itemsDone_(plan_.journaledBefore),
      successCount_(plan_.journaledBefore) {}

bool Run::openJournal() {
    if (!plan_.resume) {
        return journal_.create(plan_.journalFile, plan_.journal);
    }
    // Unused lines are dropped first, so that every line the run adds stands among used ones,
    // and the first line counts this run's items.
    return (!plan_.compact || compactJournal(plan_.journalFile, plan_.journal)) &&
           journal_.reopen(plan_.journalFile);
}

void Run::work(int n) {
    XmlDocument xml;
    RegexMatcher pictureMatcher;
    RegexMatcher characterMatcher;
    // Kept for the worker's items and closed when it leaves: at stop, or when the list ends.
    std::optional<ConnectionCache> connections;
    if (env_.network.keepConnections) {
        connections.emplace();
    }
    int r = 0;
    for (;;) {
        if (!gate_.checkpoint()) {
            return;  // a stopped worker leaves without a trace
        }
        const int next = takeNextItem();
        if (next == 0) {
            break;
        }
        r = next;
        processItem(n, r, xml, pictureMatcher, characterMatcher,
                    connections ? &*connections : nullptr);
    }
    if (gate_.stopped()) {
        return;
    }
    if (workersFinished_.fetch_add(1) + 1 == kWorkers) {
        finish(n, r);
    }
}

bool Run::stop(int& kept) {
    if (!gate_.stop()) {
        return false;
    }
    ended_ = true;
    letGo();  // nothing of the run writes any more
    std::lock_guard lock(csvMutex_);
    kept = successCount_;
    return true;
}

void Run::letGo() {
    std::lock_guard lock(letGoMutex_);
    plan_.lock.release();
    plan_.rows.release();
}

int Run::takeNextItem() {
    const std::size_t taken = pendingTaken_.fetch_add(1);
    return taken < plan_.pending.size() ? plan_.pending[taken] : 0;
}

std::string Run::position(int item) const {
    return std::to_string(item) + "/" + std::to_string(plan_.total());
}

void Run::log(std::string line) {
    gate_.output([&] { env_.log.append(std::move(line)); });
}

void Run::recordFailure(int r, const std::optional<ItemListRow>& row) {
    if (!row) {
        return;
    }
    gate_.output([&] {
        std::lock_guard lock(csvMutex_);
        failedRows_.emplace_back(r, *row);
    });
}

// Journals the item's row; a row the journal could not take fails its item.
void Run::appendCsvRow(int r, const std::optional<ItemListRow>& listRow, const ItemRecord& record,
                       ItemFailures& failures) {
    JournalRow row{
        r, plan_.journal.itemIds[static_cast<std::size_t>(r - 1)], versionNumber(plan_.version),
        plan_.version == OutputVersion::Assistant4 ? csvRow4(record, env_.endpoints.mallItemHost)
                                                   : csvRow5(record)};
    bool journaled = false;
    gate_.output([&] {
        std::lock_guard lock(csvMutex_);
        journaled = !row.itemId.empty() && journal_.append(row);
        if (journaled) {
            ++successCount_;
        }
    });
    if (!journaled && !gate_.stopped()) {
        failures.push_back({FailureCause::RowUnwritable, "采集记录"_gbk, plan_.journalFile});
        recordFailure(r, listRow);
    }
}

}  // namespace quill
