#include "engine/collection_run.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/file_lock.h"
#include "common/file_replace.h"
#include "common/gbk_literal.h"
#include "common/md5_text.h"
#include "common/native_path.h"
#include "common/time_text.h"
#include "engine/csv_file.h"
#include "engine/csv_row.h"
#include "engine/description.h"
#include "engine/item_context.h"
#include "engine/item_failure.h"
#include "engine/item_fetch.h"
#include "engine/item_fields.h"
#include "engine/main_pictures.h"
#include "engine/picture_file.h"
#include "engine/run_gate.h"
#include "engine/run_journal.h"
#include "intake/list_file.h"
#include "settings/run_settings_check.h"

namespace quill {
namespace {

constexpr int kWorkers = 5;

}  // namespace

struct CollectionController::Run {
    Run(const RunEnvironment& environment, RunListener& runListener,
        const std::atomic<bool>& heldFlag, int total, std::vector<int> pendingRows, int doneBefore)
        : env(environment),
          listener(runListener),
          held(heldFlag),
          rowTotal(total),
          pending(std::move(pendingRows)),
          itemsDone(doneBefore),
          successCount(doneBefore) {}

    RunEnvironment env;
    RunListener& listener;
    const std::atomic<bool>& held;  // the controller's, which outlives every worker
    const int rowTotal;
    // The positions this run copies, in list order: all of them, or those a continued
    // journal lacks.
    const std::vector<int> pending;
    std::atomic<std::size_t> pendingTaken{0};
    std::atomic<int> workersFinished{0};
    std::atomic<int> itemsDone;
    std::atomic<bool> ended{false};
    RunGate gate;
    RunNotices notices;
    // Fixed at the start: a setting changed during the run counts from the next one.
    const PictureReferences references{env.options.snapshot(), env.outputTarget().pictureFolder};

    void holdOutput(FileLock lock) {
        std::lock_guard guard(outputLockMutex);
        outputLock = std::move(lock);
    }
    void releaseOutput() {
        std::lock_guard guard(outputLockMutex);
        outputLock.release();
    }
    std::mutex outputLockMutex;
    FileLock outputLock;  // the CSV file's, until it is written or the run stopped

    // The rows live in the journal, not in memory: the CSV file is streamed from it at the
    // end, so a long run's memory never grows with its CSV file.
    std::string journalFile;
    JournalWriter journal;

    std::mutex csvMutex;  // guards successCount, failedRows and the journal's item ids
    int successCount;
    // The list the journal belongs to; its ids follow the rows this run has journaled.
    JournalExpectation journalRun;
    // The failed items' list rows by row number, for the list that retries them.
    std::vector<std::pair<int, ItemListRow>> failedRows;

    // The next row number from 1, or 0 when none is left.
    int takeNextRow() {
        const std::size_t taken = pendingTaken.fetch_add(1);
        return taken < pending.size() ? pending[taken] : 0;
    }

    std::string position(int row) const {
        return std::to_string(row) + "/" + std::to_string(rowTotal);
    }

    void log(std::string line) {
        gate.output([&] { env.log.append(std::move(line)); });
    }

    void recordFailure(int r, const std::optional<ItemListRow>& row) {
        if (!row) {
            return;  // its row left the list during the run: nothing to retry
        }
        gate.output([&] {
            std::lock_guard lock(csvMutex);
            failedRows.emplace_back(r, *row);
        });
    }

    // Journals the item's row; a row the journal could not take fails its item.
    void appendCsvRow(int r, const std::optional<ItemListRow>& listRow, const ItemRecord& record,
                      ItemFailures& failures) {
        const int version = env.options.read(&OptionsValues::outputVersion);
        if (version != 4 && version != 5) {
            recordFailure(r, listRow);
            return;
        }
        JournalRow row{
            r, listRow ? listRow->itemId : record.itemId, version,
            version == 4 ? csvRow4(record, env.endpoints.mallItemHost) : csvRow5(record)};
        bool journaled = false;
        gate.output([&] {
            std::lock_guard lock(csvMutex);
            journaled = !row.itemId.empty() && journal.append(row);
            if (journaled) {
                ++successCount;
                journalRun.itemIds[static_cast<std::size_t>(r - 1)] = row.itemId;
            }
        });
        if (!journaled && !gate.stopped()) {
            failures.push_back({FailureCause::RowUnwritable, "采集记录"_gbk, journalFile});
            recordFailure(r, listRow);
        }
    }

    void work(int n);
    void writeFailedList(const std::string& failedPath);
    void processItem(int n, int r, XmlDocument& xml, RegexMatcher& pictures,
                     RegexMatcher& characters, ConnectionCache* connections);
    void finish(int n, int r);
};

void CollectionController::Run::work(int n) {
    XmlDocument xml;
    RegexMatcher pictureMatcher;
    RegexMatcher characterMatcher;
    // Kept for the worker's items and closed when it leaves: at stop, or when the list ends.
    std::optional<ConnectionCache> connections;
    if (env.network.keepConnections) {
        connections.emplace();
    }
    int r = 0;
    for (;;) {
        if (!gate.checkpoint()) {
            return;  // a stopped worker leaves without a trace
        }
        const int next = takeNextRow();
        if (next == 0) {
            break;
        }
        r = next;
        processItem(n, r, xml, pictureMatcher, characterMatcher,
                    connections ? &*connections : nullptr);
    }
    if (gate.stopped()) {
        return;
    }
    if (workersFinished.fetch_add(1) + 1 == kWorkers) {
        finish(n, r);
    }
}

void CollectionController::Run::processItem(int n, int r, XmlDocument& xml, RegexMatcher& pictures,
                                            RegexMatcher& characters,
                                            ConnectionCache* connections) {
    const std::optional<ItemListRow> row = env.itemList.rowAt(static_cast<std::size_t>(r - 1));
    const std::string itemId = row ? row->itemId : std::string();
    log(timeText() + "线程："_gbk + std::to_string(n) + "  开始下载 第："_gbk + position(r) +
        " 个宝贝:"_gbk + (row ? row->name : std::string()) + "\r\n");

    ItemFailures failures;
    // Declared before the context that points at it; whatever it still runs ends with the item.
    PictureDownloads downloads(gate, connections, env.network.picturesAtOnce);
    ItemContext ctx{n,
                    r,
                    rowTotal,
                    gate,
                    env.log,
                    env.options,
                    env.endpoints,
                    env.outputTarget().pictureFolder,
                    xml,
                    pictures,
                    characters,
                    &failures,
                    env.retryWaits,
                    &notices,
                    &references,
                    connections,
                    &downloads};
    ItemRecord record;
    PictureNamer namer;
    if (std::optional<ItemFailure> failure =
            fetchItem(ctx, env.credentials, itemId, env.busyWait)) {
        failures.push_back(std::move(*failure));
    }
    readItemFields(ctx, itemId, record);
    processDescription(ctx, record, [&] { expectMainAndPropertyPictures(ctx); });
    downloadMainPictures(ctx, record, namer);
    downloadPropertyPictures(ctx, record, namer);
    if (failures.empty() && record.title.empty()) {
        failures.push_back({FailureCause::NoTitle, "淘宝接口"_gbk, {}});
    }
    if (gate.stopped()) {
        return;  // a stopped item is neither copied nor failed
    }
    if (failures.empty()) {
        appendCsvRow(r, row, record, failures);
    } else {
        recordFailure(r, row);
    }
    log(timeText() + " 线程："_gbk + std::to_string(n) + " 第："_gbk + position(r) +
        " 个宝贝 下载完成！\r\n"_gbk);
    for (const ItemFailure& failure : failures) {
        log(failureReasonLine(failure, position(r)));
    }
    gate.output([&] { listener.runEvent(RunProgress{itemsDone.fetch_add(1) + 1, rowTotal}); });
}

void CollectionController::Run::finish(int n, int r) {
    RunCounts counts;
    {
        std::lock_guard lock(csvMutex);
        counts = {rowTotal, successCount, rowTotal - successCount};
    }
    const std::string path = env.outputTarget().csvPath;
    const std::string failedPath = failedListPath(path);
    std::string line = timeText() + " 线程："_gbk + std::to_string(n) + " 第："_gbk + position(r) +
                       " 个宝贝 下载完成！成功： "_gbk + std::to_string(counts.success) +
                       " 失败："_gbk + std::to_string(counts.failure) + "\r\n";
    // From the totals on, the run is finished: a stop pressed now no longer takes the CSV
    // file away from a completion that has been announced.
    const bool finished = gate.finish([&] {
        ended = true;
        env.log.append(std::move(line));
        listener.runEvent(RunCompleted{counts, counts.failure > 0 ? failedPath : std::string()});
        listener.runEvent(RunStateChanged{RunState::Finishing, held});
    });
    if (!finished) {
        return;
    }
    journal.close();
    writeFailedList(failedPath);
    std::error_code error;
    if (counts.success == 0) {
        // An earlier run's good file is worth more than an empty one.
        env.log.append(timeText() +
                       "  没有采集成功的宝贝，CSV文件没有写入（原有的文件保持不变）："_gbk + path +
                       "\r\n");
        std::filesystem::remove(nativePath(journalFile), error);
        releaseOutput();
        listener.runEvent(CsvOutcome{path, false, true});
        return;
    }
    // The header follows the page's version at this moment; the rows kept the applied one.
    const int version = env.options.read(&OptionsValues::pendingOutputVersion) == 4 ? 4 : 5;
    journalRun.rowsOfAnyVersion = true;
    const bool written = writeCsvFile(path, version, [&](const auto& put) {
        const JournalScan scan = scanJournal(journalFile, journalRun, [&](const JournalRow& row) {
            put(row.row);
            return true;
        });
        // A journal changed under the run would give a file short of the rows announced.
        return !scan.readFailed && scan.usableRows == counts.success;
    });
    if (written) {
        std::filesystem::remove(nativePath(journalFile), error);
    } else {
        env.log.append(timeText() + "  CSV文件写入失败，请检查保存路径："_gbk + path + "\r\n");
        env.log.append(timeText() +
                       "  已采集的宝贝保存在采集记录中，修正后再点开始采集即可继续："_gbk +
                       journalFile + "\r\n");
        listener.runEvent(RunProblem{{ProblemCode::CsvWriteFailed, path}});
    }
    releaseOutput();
    listener.runEvent(CsvOutcome{path, written, false});
}

void CollectionController::Run::writeFailedList(const std::string& failedPath) {
    std::error_code error;
    if (failedRows.empty()) {
        // A list from an earlier run would retry items this one copied.
        std::filesystem::remove(nativePath(failedPath), error);
        return;
    }
    std::sort(failedRows.begin(), failedRows.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ItemListRow> rows;
    for (auto& [number, row] : failedRows) {
        rows.push_back(std::move(row));
    }
    if (writeListFile(failedPath, rows)) {
        env.log.append(timeText() + "  失败的宝贝已保存到："_gbk + failedPath +
                       "（导入后再点开始采集即可重试）\r\n"_gbk);
    } else {
        env.log.append(timeText() + "  失败宝贝列表写入失败："_gbk + failedPath + "\r\n");
        listener.runEvent(RunProblem{{ProblemCode::FailedListUnwritable, failedPath}});
    }
}

std::string failedListPath(const std::string& csvPath) {
    return besideCsv(csvPath, ".failed.txt");
}

CollectionController::CollectionController(RunEnvironment environment, RunListener& listener)
    : environment_(std::move(environment)), listener_(listener) {}

CollectionController::~CollectionController() {
    stopRun();
    waitForWorkers();
}

namespace {

// The journal belongs to the list, the version and where the references send Taobao
// Assistant: rows referring elsewhere would break in the same file.
class ExpectationOfRows {
  public:
    void add(const ItemListRow& row) {
        digest_.add(row);
        itemIds_.push_back(row.itemId);
    }
    JournalExpectation finish(const Options& options, const OutputTarget& target) {
        const PictureReferences references{options.snapshot(), target.pictureFolder};
        return {md5Text(digest_.text() + '\x1d' + references.prefix()),
                options.read(&OptionsValues::outputVersion), std::move(itemIds_)};
    }

  private:
    ListDigest digest_;
    std::vector<std::string> itemIds_;
};

// Rows read under the list's lock at once: a few milliseconds each step at most.
constexpr std::size_t kRowsPerStep = 5000;

}  // namespace

JournalExpectation journalExpectationOf(const std::vector<ItemListRow>& rows,
                                        const Options& options, const OutputTarget& target) {
    ExpectationOfRows expected;
    for (const ItemListRow& row : rows) {
        expected.add(row);
    }
    return expected.finish(options, target);
}

JournalExpectation journalExpectationOf(const ItemList& list, const Options& options,
                                        const OutputTarget& target) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        ExpectationOfRows expected;
        if (list.visitInSteps(
                kRowsPerStep, [&](const ItemListRow& row) { expected.add(row); },
                [] { std::this_thread::yield(); })) {
            return expected.finish(options, target);
        }
    }
    // A list that keeps changing (a shop walk adding rows) is read in one step.
    return list.withRows([&](const std::vector<ItemListRow>& rows) {
        return journalExpectationOf(rows, options, target);
    });
}

JournalState CollectionController::inspectJournal() const {
    const OutputTarget target = environment_.outputTarget();
    JournalState state;
    if (target.csvPath.empty()) {
        state.total = static_cast<int>(environment_.itemList.size());
        return state;
    }
    // Read where the list lies: a copy of 100,000 rows is some 18 MB more at once.
    const JournalExpectation expected =
        journalExpectationOf(environment_.itemList, environment_.options, target);
    state.total = static_cast<int>(expected.itemIds.size());
    if (state.total == 0) {
        return state;
    }
    state.path = journalPath(target.csvPath);
    const JournalScan scan = scanJournal(state.path, expected);
    if (scan.sameRun && scan.usableRows > 0) {
        state.kind = JournalState::Kind::Matching;
        state.done = scan.usableRows;
    } else if (scan.present && !scan.sameRun && scan.rowLines > 0) {
        state.kind = JournalState::Kind::OtherRun;
        state.done = scan.rowLines;
    }
    return state;
}

std::optional<Problem> CollectionController::startRun(RunStart how) {
    if (environment_.itemList.size() == 0) {
        return std::nullopt;
    }
    if (auto problem = checkRunSettings(environment_.options.snapshot())) {
        return problem;
    }
    const OutputTarget target = environment_.outputTarget();
    if (target.csvPath.empty()) {
        return Problem{ProblemCode::CsvPathMissing, {}};
    }
    // A folder where the file belongs would fail only at the end of a long run, with every
    // picture already downloaded.
    std::error_code error;
    if (std::filesystem::is_directory(nativePath(target.csvPath), error)) {
        return Problem{ProblemCode::CsvPathIsFolder, target.csvPath};
    }
    if (replaceableTarget(target.csvPath).empty()) {
        return Problem{ProblemCode::PathNotRegularFile, target.csvPath};
    }
    // The journal is the program's own file: a link there would have another file written.
    const std::string journalFile = journalPath(target.csvPath);
    const std::filesystem::file_status journalStatus =
        std::filesystem::symlink_status(nativePath(journalFile), error);
    if (std::filesystem::exists(journalStatus) &&
        !std::filesystem::is_regular_file(journalStatus)) {
        return Problem{ProblemCode::PathNotRegularFile, journalFile};
    }
    // Two runs into one file would leave one run's rows and the other's pictures.
    FileLock lock(target.csvPath);
    if (lock.busy()) {
        return Problem{ProblemCode::OutputInUse, target.csvPath};
    }
    // Without its folder every picture and then the CSV file would fail at the end of a long
    // run; a CSV path in a folder not made yet gets it made.
    if (!createFolderWithParents(target.pictureFolder)) {
        return Problem{ProblemCode::PictureFolderUnmakeable, target.pictureFolder};
    }

    // The count and the digest of one moment's list, read where it lies (no copy).
    JournalExpectation expected =
        journalExpectationOf(environment_.itemList, environment_.options, target);
    const int total = static_cast<int>(expected.itemIds.size());
    if (total == 0) {
        return std::nullopt;  // emptied meanwhile
    }
    JournalScan scan;
    if (how == RunStart::Continue) {
        scan = scanJournal(journalFile, expected);
        // Another list's rows would land in this list's file; only the user may drop them.
        if (scan.present && !scan.sameRun && scan.rowLines > 0) {
            return Problem{ProblemCode::JournalOfOtherRun, journalFile};
        }
    }
    const bool resume = scan.sameRun && scan.usableRows > 0;
    std::vector<int> pending;
    for (int r = 1; r <= total; ++r) {
        if (!resume || !scan.done[static_cast<std::size_t>(r - 1)]) {
            pending.push_back(r);
        }
    }
    held_ = false;  // a hold belongs to the run it paused; a new run starts going
    auto run = std::make_shared<Run>(environment_, listener_, held_, total, std::move(pending),
                                     resume ? scan.usableRows : 0);
    run->journalFile = journalFile;
    run->journalRun = std::move(expected);
    // Unused lines are dropped first, so that every line the run adds stands among used ones.
    const bool journalReady =
        resume ? (scan.ignoredLines == 0 || compactJournal(journalFile, run->journalRun)) &&
                     run->journal.reopen(journalFile)
               : run->journal.create(journalFile, run->journalRun);
    if (!journalReady) {
        return Problem{ProblemCode::JournalUnwritable, journalFile};
    }
    if (resume) {
        environment_.log.append(timeText() + "  继续上次未完成的采集：已完成 "_gbk +
                                std::to_string(scan.usableRows) + "/" + std::to_string(total) +
                                " 个宝贝\r\n"_gbk);
        if (scan.ignoredLines > 0) {
            environment_.log.append(timeText() + "  采集记录中有 "_gbk +
                                    std::to_string(scan.ignoredLines) +
                                    " 行不完整或不属于这个宝贝列表，已略过\r\n"_gbk);
        }
    }
    if (resume) {
        // Before any worker's own progress, which counts on from it.
        listener_.runEvent(RunProgress{scan.usableRows, total});
    }
    run_ = std::move(run);
    run_->holdOutput(std::move(lock));
    for (int n = 1; n <= kWorkers; ++n) {
        // The workers keep their run alive; a stop reaches them through its gate.
        if (!environment_.tasks.start(TaskKind::RunWorker,
                                      [run = run_, n](std::stop_token) { run->work(n); })) {
            // The program is closing: the workers already started leave at once.
            run_->gate.stop();
            run_->ended = true;
            return std::nullopt;
        }
    }
    listener_.runEvent(RunStateChanged{RunState::Running, held_});
    return std::nullopt;
}

void CollectionController::pauseOrResume() {
    held_ = !held_;
    if (run_) {
        held_ ? run_->gate.hold() : run_->gate.release();
    }
    RunState state = RunState::Idle;
    if (running()) {
        state = held_ ? RunState::Paused : RunState::Running;
    }
    listener_.runEvent(RunStateChanged{state, held_});
}

bool CollectionController::stopRun() {
    if (!run_ || !run_->gate.stop()) {
        return false;
    }
    run_->ended = true;
    run_->releaseOutput();  // nothing of the run writes any more
    int kept = 0;
    {
        std::lock_guard lock(run_->csvMutex);
        kept = run_->successCount;
    }
    if (kept > 0) {
        environment_.log.append(timeText() + "  已停止：已采集的 "_gbk + std::to_string(kept) +
                                " 个宝贝保存在采集记录中，再次开始采集即可继续："_gbk +
                                run_->journalFile + "\r\n");
    }
    held_ = false;
    listener_.runEvent(RunStateChanged{RunState::Idle, held_});
    return true;
}

bool CollectionController::running() const {
    return run_ && !run_->ended;
}

void CollectionController::waitForWorkers() {
    environment_.tasks.waitFor(TaskKind::RunWorker);
}

}  // namespace quill
