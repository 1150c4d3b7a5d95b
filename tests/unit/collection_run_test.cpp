#include "engine/collection_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "common/gbk_text.h"
#include "common/text_between.h"
#include "engine/csv_row.h"
#include "engine/existing_csv.h"
#include "engine/journal_expectation.h"
#include "engine/run_journal.h"
#include "intake/list_file.h"
#include "support/answered_start.h"
#include "support/csv_reader.h"
#include "support/scripted_http_server.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

std::string answerFor(const std::string& id) {
    if (id.starts_with("limited-")) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>7</code><msg>App "
               "Call Limited</msg><sub_code>accesscontrol.limited-by-app-access-count</sub_code>"
               "</error_response>";
    }
    const std::string title = id.starts_with("untitled") ? "" : "Item " + id;
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_get_response><item><title>" + title +
           "</title><price>10.00</price><num>3</num></item></item_get_response>";
}

// Records what the run tells its front end.
class RecordingListener : public RunListener {
  public:
    void runEvent(const RunEvent& event) override {
        std::unique_lock lock(mutex_);
        if (const auto* e = std::get_if<RunStateChanged>(&event)) {
            states_.push_back(*e);
        } else if (const auto* e = std::get_if<RunProgress>(&event)) {
            done_ = e->done;
        } else if (const auto* e = std::get_if<RunCompleted>(&event)) {
            counts_ = e->counts;
            failedListPath_ = e->failedListPath;
            ++finished_;
            if (onCompleted_) {
                lock.unlock();
                onCompleted_();
            }
        } else if (const auto* e = std::get_if<CsvOutcome>(&event)) {
            written_ = e->written;
            nothingCopied_ = e->nothingCopied;
            ended_ = true;
            changed_.notify_all();
        } else if (const auto* e = std::get_if<RunProblem>(&event)) {
            problems_.push_back(e->problem);
        }
    }
    bool held() {
        std::lock_guard lock(mutex_);
        return !states_.empty() && states_.back().held;
    }
    bool waitForEnd() {
        std::unique_lock lock(mutex_);
        const bool ended = changed_.wait_for(lock, 30s, [&] { return ended_; });
        ended_ = false;  // ready for the next run
        return ended;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RunStateChanged> states_;
    std::vector<Problem> problems_;
    RunCounts counts_;
    int finished_ = 0;
    int done_ = 0;
    std::string failedListPath_;
    bool written_ = false;
    bool nothingCopied_ = false;
    bool ended_ = false;
    // Runs on the finishing worker once the completion is recorded, before the CSV file.
    std::function<void()> onCompleted_;
};

class CollectionRunTest : public ::testing::Test {
  protected:
    CollectionRunTest()
        : gateway_([this](const test::RecordedRequest& request) {
              const std::string id = textBetween(request.requestLine, "num_iid=", "&");
              if (id.starts_with("held-") && holdHeld_) {
                  ++heldCalls_;
                  return test::silence();
              }
              test::ServerReply reply = test::httpAnswer(200, answerFor(id));
              reply.pause = std::chrono::milliseconds(gatewayDelayMs_.load());
              return reply;
          }),
          pool_(std::vector<AppCredential>{{"k1", "s1"}}) {
        log_.addListener(&recorder_);
        endpoints_.gatewayAddress = gateway_.address("/router/rest?");
        options_.update([](OptionsValues& v) {
            v.outputVersion = 4;
            v.pendingOutputVersion = 4;
        });
        target_ = OutputTarget::fromPath(folder_.file("out.csv"));
    }
    ~CollectionRunTest() override { log_.removeListener(&recorder_); }

    // As `collect --replace` starts a run: a journal of this run is continued.
    std::optional<Problem> start(RunStart how = RunStart::Continue) {
        return test::startAnswered(controller(), how);
    }
    CollectionController& controller() {
        if (!controller_) {
            RunEnvironment environment{
                list_, log_, options_, pool_, tasks_, endpoints_, [this] { return target_; }, 1ms};
            environment.callLimitPatience = callLimitPatience_;
            controller_ = std::make_unique<CollectionController>(environment, listener_);
        }
        return *controller_;
    }
    std::chrono::milliseconds callLimitPatience_{std::chrono::minutes(10)};
    void addRows(std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            list_.append({std::string("name-") + id, "", "", id});
        }
    }
    // Waits until that many items have ended and the held calls have reached the server (a
    // call still unsent would not go out after the stop), then stops the run.
    void stopOnceItemsEnded(int items, int held) {
        ASSERT_TRUE(gateway_.waitForRequests(static_cast<std::size_t>(items)));
        for (int tries = 0;
             tries < 20000 && (linesContaining(" 个宝贝 下载完成！") < items || heldCalls_ < held);
             ++tries) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(heldCalls_.load(), held);
        ASSERT_TRUE(controller().stopRun());
        controller().waitForWorkers();
    }
    int linesContaining(const std::string& text) const {
        int n = 0;
        for (const std::string& line : recorder_.lines()) {
            n += gbkToUtf8(line).find(text) != std::string::npos;
        }
        return n;
    }

    test::TempFolder folder_;
    std::atomic<int> gatewayDelayMs_{0};  // read by the server's threads
    std::atomic<bool> holdHeld_{true};    // calls for "held-" ids never answer
    std::atomic<int> heldCalls_{0};       // held calls the server has received
    test::ScriptedHttpServer gateway_;
    ItemList list_;
    ActivityLog log_;
    ActivityLogRecorder recorder_;
    Options options_;
    CredentialPool pool_;
    Endpoints endpoints_;
    OutputTarget target_;
    RecordingListener listener_;
    TaskRunner tasks_;
    std::unique_ptr<CollectionController> controller_;
};

TEST_F(CollectionRunTest, EveryRowOnceThenTheTotalsAndTheFile) {
    addRows({"1", "2", "untitled-3"});
    EXPECT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    controller().waitForWorkers();

    EXPECT_EQ(linesContaining(" 个宝贝:name-"), 3);
    EXPECT_EQ(linesContaining(" 个宝贝 下载完成！\r\n"), 3);
    EXPECT_EQ(linesContaining("下载完成！成功： 2 失败：1\r\n"), 1);
    // The last line says where the file and its pictures are.
    EXPECT_TRUE(gbkToUtf8(recorder_.lines().back())
                    .ends_with("  CSV文件已保存：" + target_.csvPath + "  图片文件夹：" +
                               target_.pictureFolder + "\r\n"));
    EXPECT_FALSE(test::fileExists(journalPath(target_.csvPath))) << "gone once the file is written";
    for (const char* row :
         {"第：1/3 个宝贝:name-1", "第：2/3 个宝贝:name-2", "第：3/3 个宝贝:name-untitled-3"}) {
        EXPECT_EQ(linesContaining(row), 1) << row;
    }
    EXPECT_EQ(listener_.finished_, 1);
    EXPECT_EQ(listener_.counts_.total, 3);
    EXPECT_EQ(listener_.counts_.success, 2);
    EXPECT_EQ(listener_.counts_.failure, 1);
    EXPECT_TRUE(listener_.written_);
    ASSERT_GE(listener_.states_.size(), 2u);
    EXPECT_EQ(listener_.states_.front().state, RunState::Running);
    EXPECT_EQ(listener_.states_.back().state, RunState::Finishing);

    const auto records = test::readCsv(test::readFile(target_.csvPath));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][0], utf8ToGbk("宝贝名称"));
    std::set<std::string> titles{records[1][0], records[2][0]};
    EXPECT_EQ(titles, (std::set<std::string>{"Item 1", "Item 2"}));
    EXPECT_TRUE(test::fileExists(target_.pictureFolder));
}

// The pairs in force are said once for the run, not once per item; the titles get them.
TEST_F(CollectionRunTest, TheReplacementsInForceAreLoggedOnce) {
    options_.update([](OptionsValues& v) {
        v.replacements[0] = {"Item", utf8ToGbk("宝贝")};
        v.replacements[1] = {"", "never"};
    });
    addRows({"1", "2"});
    EXPECT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    controller().waitForWorkers();
    EXPECT_EQ(linesContaining("  替换："), 1);
    EXPECT_EQ(linesContaining("  替换：“Item” → “宝贝”\r\n"), 1);
    const auto records = test::readCsv(test::readFile(target_.csvPath));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(std::set<std::string>({records[1][0], records[2][0]}),
              (std::set<std::string>{utf8ToGbk("宝贝 1"), utf8ToGbk("宝贝 2")}));
}

TEST_F(CollectionRunTest, RunThatCopiedNothingKeepsTheEarlierFile) {
    folder_.write("out.csv", "an earlier run's rows");
    addRows({"untitled-1", "untitled-2"});
    ASSERT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    EXPECT_EQ(test::readFile(target_.csvPath), "an earlier run's rows");
    EXPECT_FALSE(listener_.written_);
    EXPECT_TRUE(listener_.nothingCopied_);
    EXPECT_EQ(listener_.counts_.failure, 2);
    EXPECT_EQ(linesContaining("没有采集成功的宝贝"), 1);
    EXPECT_EQ(linesContaining("  失败原因："), 2);
}

// The failed items' rows go beside the CSV file in list order, in the list file's format, so
// that importing it retries exactly them; a later run without failures takes it away.
TEST_F(CollectionRunTest, FailedItemsAreListedForARetry) {
    for (const char* id : {"1", "untitled-2", "3", "untitled-4"}) {
        list_.append(
            {std::string("name-") + id, "9.50", std::string("http://x/item.htm?id=") + id, id});
    }
    ASSERT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    const std::string failedPath = folder_.file("out.failed.txt");
    EXPECT_EQ(listener_.failedListPath_, failedPath);
    const ListFileContent failed = readListFile(failedPath);
    ASSERT_EQ(failed.rows.size(), 2u);
    EXPECT_EQ(failed.rows[0], list_.rowAt(1).value());
    EXPECT_EQ(failed.rows[1], list_.rowAt(3).value());
    EXPECT_EQ(test::readFile(failedPath), listFileText(failed.rows));
    EXPECT_EQ(linesContaining("  失败原因：第：2/4 个宝贝 淘宝接口 答复中没有宝贝标题"), 1);

    controller().waitForWorkers();
    list_.clear();
    addRows({"1"});
    ASSERT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    EXPECT_FALSE(test::fileExists(failedPath));
    EXPECT_EQ(listener_.failedListPath_, "");
}

// A failed list that could not be written is never named as one to import; the log names the
// failed items and why the list could not be written.
TEST_F(CollectionRunTest, AnUnwrittenFailedListIsNotNamed) {
    std::filesystem::create_directories(folder_.file("out.failed.txt"));
    addRows({"1", "untitled-2"});
    ASSERT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    EXPECT_EQ(listener_.counts_.failure, 1);
    EXPECT_EQ(listener_.failedListPath_, "");
    ASSERT_EQ(listener_.problems_.size(), 1u);
    EXPECT_EQ(listener_.problems_[0],
              (Problem{ProblemCode::FailedListUnwritable, folder_.file("out.failed.txt")}));
    EXPECT_EQ(linesContaining("失败宝贝列表写入失败（那里有一个同名的文件夹）"), 1);
    EXPECT_EQ(linesContaining("失败的宝贝：name-untitled-2  ID：untitled-2"), 1);
}

TEST_F(CollectionRunTest, TheListIsReadInStepsAsOneMomentsList) {
    std::vector<ItemListRow> rows;
    for (int k = 0; k < 23456; ++k) {
        rows.push_back({"name " + std::to_string(k), "1.00", "http://x/", std::to_string(k)});
    }
    // Step boundaries: empty, within one step, exactly steps, a part step at the end.
    for (std::size_t size : {0, 1, 5000, 10000, 23456}) {
        list_.replaceAll({rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(size)});
        const RunItems items = runItemsOf(list_, size, options_.snapshot(), target_);
        EXPECT_EQ(items.journal.itemIds,
                  runItemsOf(list_.rows(), options_.snapshot(), target_).journal.itemIds)
            << size;
        EXPECT_EQ(items.journal.itemIds.size(), size);
    }
}

TEST(FailedListPath, ReplacesTheCsvEndingOrAddsItsOwn) {
    EXPECT_EQ(failedListPath("/a/shop.csv"), "/a/shop.failed.txt");
    EXPECT_EQ(failedListPath("/a/shop.CSV"), "/a/shop.failed.txt");
    EXPECT_EQ(failedListPath("/a/shop"), "/a/shop.failed.txt");
    EXPECT_EQ(failedListPath("/a.csv/shop.txt"), "/a.csv/shop.txt.failed.txt");
}

TEST_F(CollectionRunTest, EmptyListOrPathStartsNothing) {
    EXPECT_FALSE(start().has_value());
    EXPECT_TRUE(listener_.states_.empty());
    addRows({"1"});
    target_.csvPath.clear();
    EXPECT_EQ(start(), (Problem{ProblemCode::CsvPathMissing, {}}));
    EXPECT_TRUE(listener_.states_.empty());
}

TEST_F(CollectionRunTest, TheOutputFolderIsMadeOrTheRunDoesNotStart) {
    addRows({"1"});
    target_ = OutputTarget::fromPath(folder_.file("not/made/yet/out.csv"));
    EXPECT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    controller().waitForWorkers();
    EXPECT_TRUE(listener_.written_);
    EXPECT_EQ(test::readCsv(test::readFile(target_.csvPath)).size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(target_.pictureFolder));

    // A file where the picture folder belongs: refused before any item is copied.
    listener_.states_.clear();
    const std::size_t linesBefore = recorder_.lines().size();
    folder_.write("taken", "a file");
    target_ = OutputTarget::fromPath(folder_.file("taken.csv"));
    EXPECT_EQ(start(), (Problem{ProblemCode::PictureFolderUnmakeable, target_.pictureFolder}));
    EXPECT_TRUE(listener_.states_.empty());
    EXPECT_EQ(recorder_.lines().size(), linesBefore);
    EXPECT_FALSE(test::fileExists(target_.csvPath));
}

TEST_F(CollectionRunTest, PauseThenStopLeavesNothingMore) {
    gatewayDelayMs_ = 200;
    addRows({"1", "2", "3", "4", "5", "6", "7", "8"});
    ASSERT_FALSE(start().has_value());
    controller().pauseOrResume();
    EXPECT_TRUE(listener_.held());
    EXPECT_EQ(listener_.states_.back().state, RunState::Paused);
    controller().stopRun();
    const std::size_t linesAtStop = recorder_.lines().size();
    controller().waitForWorkers();

    EXPECT_EQ(recorder_.lines().size(), linesAtStop);
    EXPECT_EQ(listener_.finished_, 0);
    EXPECT_FALSE(listener_.ended_);
    EXPECT_FALSE(test::fileExists(target_.csvPath));
    EXPECT_EQ(listener_.states_.back().state, RunState::Idle);
    EXPECT_FALSE(listener_.held()) << "stop lets the hold go";

    // The next run starts going, and its first pause holds it.
    gatewayDelayMs_ = 0;
    ASSERT_FALSE(start().has_value());
    EXPECT_EQ(listener_.states_.back(), (RunStateChanged{RunState::Running, false}));
    ASSERT_TRUE(listener_.waitForEnd());
    EXPECT_EQ(listener_.counts_.total, 8);
    EXPECT_EQ(listener_.counts_.success, 8);
}

TEST_F(CollectionRunTest, AStopAfterTheRunHasFinishedLeavesItsFile) {
    // The finishing worker is held after the completion has been announced until the front
    // end has pressed stop.
    std::mutex mutex;
    std::condition_variable changed;
    bool stopPressed = false;
    const auto pressStop = [&] {
        std::lock_guard lock(mutex);
        stopPressed = true;
        changed.notify_all();
    };
    const auto finished = [&] {
        std::lock_guard lock(listener_.mutex_);
        return listener_.finished_ == 1;
    };
    listener_.onCompleted_ = [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stopPressed; });
    };
    struct Release {
        std::function<void()> release;
        ~Release() { release(); }
    } releaseOnFailure{pressStop};

    addRows({"1", "2"});
    ASSERT_FALSE(start().has_value());
    for (int tries = 0; tries < 3000 && !finished(); ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(finished());
    controller().stopRun();  // the button was still enabled a moment ago
    pressStop();
    ASSERT_TRUE(listener_.waitForEnd());
    controller().waitForWorkers();

    // The completion said the items were copied: the file holds them.
    EXPECT_TRUE(listener_.written_);
    EXPECT_EQ(test::readCsv(test::readFile(target_.csvPath)).size(), 3u);
    EXPECT_EQ(listener_.states_.back().state, RunState::Finishing);
}

TEST_F(CollectionRunTest, AFolderAtTheCsvPathIsRefusedBeforeAnyWork) {
    addRows({"1"});
    std::filesystem::create_directories(folder_.file("folder.csv"));
    target_ = OutputTarget::fromPath(folder_.file("folder.csv"));
    EXPECT_EQ(start(), (Problem{ProblemCode::CsvPathIsFolder, target_.csvPath}));
    EXPECT_TRUE(listener_.states_.empty());
    EXPECT_TRUE(recorder_.lines().empty());
    EXPECT_FALSE(test::fileExists(target_.pictureFolder));
}

// A file of the user's at the journal's path is never truncated or removed, restart or not;
// and no CSV file is named as a journal.
TEST_F(CollectionRunTest, AJournalsPathIsNeverTakenFromTheUser) {
    addRows({"1"});
    folder_.write("out.csv.journal", "a||1||1.00||http://x/item.htm?id=1\r\n");
    for (RunStart how : {RunStart::Continue, RunStart::Restart}) {
        EXPECT_EQ(start(how),
                  (Problem{ProblemCode::JournalPathForeign, target_.csvPath + ".journal"}));
    }
    EXPECT_EQ(test::readFile(folder_.file("out.csv.journal")),
              "a||1||1.00||http://x/item.htm?id=1\r\n");
    EXPECT_FALSE(test::fileExists(target_.pictureFolder));

    target_ = OutputTarget::fromPath(folder_.file("out.csv.journal"));
    EXPECT_EQ(start(), (Problem{ProblemCode::JournalNameRefused, target_.csvPath}));
    EXPECT_TRUE(listener_.states_.empty());
    EXPECT_EQ(test::readFile(folder_.file("out.csv.journal")),
              "a||1||1.00||http://x/item.htm?id=1\r\n");
}

TEST_F(CollectionRunTest, UnwritableFileIsReported) {
    addRows({"1"});
    target_ = OutputTarget::fromPath(folder_.file("taken-late.csv"));
    // A folder appears at the path once every item is done, when the file is about to be
    // written.
    listener_.onCompleted_ = [&] { std::filesystem::create_directories(target_.csvPath); };
    ASSERT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    EXPECT_FALSE(listener_.written_);
    EXPECT_EQ(listener_.finished_, 1);
    EXPECT_EQ(linesContaining("CSV文件写入失败"), 1);
    ASSERT_EQ(listener_.problems_.size(), 1u);
    EXPECT_EQ(listener_.problems_[0], (Problem{ProblemCode::CsvWriteFailed, target_.csvPath}));

    // The copied rows stay in the journal: once the path is free, the next start writes the
    // file without asking the gateway again.
    EXPECT_EQ(linesContaining("已采集的宝贝保存在采集记录中"), 1);
    controller().waitForWorkers();
    listener_.onCompleted_ = nullptr;
    std::filesystem::remove(target_.csvPath);
    const std::size_t calls = gateway_.requests().size();
    ASSERT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    EXPECT_TRUE(listener_.written_);
    EXPECT_EQ(gateway_.requests().size(), calls);
    EXPECT_EQ(test::readCsv(test::readFile(target_.csvPath)).size(), 2u);
    // Nothing was left to copy: the totals line names the last item, which the journal held.
    EXPECT_EQ(linesContaining("第：1/1 个宝贝 下载完成！成功： 1 失败：0"), 2);
    EXPECT_EQ(linesContaining("第：0/"), 0);
}

// The ids each gateway call asked for, in order.
std::vector<std::string> calledIds(const test::ScriptedHttpServer& gateway) {
    std::vector<std::string> ids;
    for (const test::RecordedRequest& request : gateway.requests()) {
        ids.push_back(textBetween(request.requestLine, "num_iid=", "&"));
    }
    return ids;
}

// What a start would find in the journal at the output path.
JournalState foundJournal(CollectionController& controller) {
    const PlannedRun planned = controller.planRun();
    return planned.plan ? planned.plan->found : JournalState{};
}

// CSV rows' item ids, in file order.
std::vector<std::string> csvIds(const std::string& path) {
    std::vector<std::string> ids;
    EXPECT_TRUE(
        forEachExistingRow(path, OutputVersion::Assistant4,
                           [&](std::string_view, std::string_view id) { ids.emplace_back(id); }));
    return ids;
}

// Stopped with three items copied: the next start continues the journal. The copied items
// are not asked for again, the totals and positions are the whole list's, and the file holds
// the journal's rows byte for byte, in list order with the new ones.
TEST_F(CollectionRunTest, AStoppedRunContinuesWhereItWas) {
    addRows({"1", "held-2", "3", "held-4", "5"});
    ASSERT_FALSE(start().has_value());
    ASSERT_NO_FATAL_FAILURE(stopOnceItemsEnded(3, 2));
    ASSERT_TRUE(gateway_.waitForRequests(5));  // the held calls too, once their connections close
    EXPECT_EQ(linesContaining("已停止：已完成 3/5 个宝贝，已采集的 3 个宝贝保存在采集记录中"), 1);
    EXPECT_FALSE(test::fileExists(target_.csvPath));
    const JournalState state = foundJournal(controller());
    EXPECT_EQ(state.kind, JournalState::Kind::Matching);
    EXPECT_EQ(state.done, 3);
    EXPECT_EQ(state.total, 5);
    // Rows referring to pictures elsewhere would break in the same file: not continued
    // until the place is set back.
    options_.update([](OptionsValues& v) { v.referenceStyle = ReferenceStyle::Wine; });
    EXPECT_EQ(foundJournal(controller()).kind, JournalState::Kind::SettingsChanged);
    EXPECT_EQ(start(), (Problem{ProblemCode::JournalSettingsChanged, state.path}));
    options_.update([](OptionsValues& v) { v.referenceStyle = ReferenceStyle::ThisComputer; });

    std::vector<std::string> journaled;
    scanJournal(state.path, runItemsOf(list_.rows(), options_.snapshot(), target_).journal,
                [&](const JournalLine& line) {
                    journaled.push_back(line.row.row);
                    return true;
                });
    ASSERT_EQ(journaled.size(), 3u);

    holdHeld_ = false;
    const std::size_t callsBefore = calledIds(gateway_).size();
    ASSERT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    controller().waitForWorkers();
    const std::vector<std::string> ids = calledIds(gateway_);
    EXPECT_EQ(std::set<std::string>(ids.begin() + static_cast<long>(callsBefore), ids.end()),
              (std::set<std::string>{"held-2", "held-4"}));
    EXPECT_EQ(linesContaining("继续上次未完成的采集：已完成 3/5 个宝贝"), 1);
    EXPECT_EQ(linesContaining("第：2/5 个宝贝:name-held-2"), 2);
    EXPECT_EQ(listener_.counts_.total, 5);
    EXPECT_EQ(listener_.counts_.success, 5);
    EXPECT_EQ(listener_.done_, 5);

    const std::string csv = test::readFile(target_.csvPath);
    for (const std::string& row : journaled) {
        EXPECT_NE(csv.find(row), std::string::npos);
    }
    EXPECT_EQ(csvIds(target_.csvPath),
              (std::vector<std::string>{"1", "held-2", "3", "held-4", "5"}));
    EXPECT_FALSE(test::fileExists(state.path));
}

// A journal belongs to its items: the list walked again in another order, with an item added
// and one gone, continues it. Journaled items are not asked for again, the gone one's row is
// dropped with a line, and the file follows the new list's order. An item listed twice is
// copied once.
TEST_F(CollectionRunTest, AJournalFollowsItsItemsIntoAnotherList) {
    addRows({"1", "held-2", "3", "held-4"});
    ASSERT_FALSE(start().has_value());
    ASSERT_NO_FATAL_FAILURE(stopOnceItemsEnded(2, 2));
    ASSERT_TRUE(gateway_.waitForRequests(4));
    holdHeld_ = false;

    ASSERT_TRUE(list_.clear());
    addRows({"5", "3", "held-2", "3", "5"});
    const JournalState state = foundJournal(controller());
    EXPECT_EQ(state.kind, JournalState::Kind::Matching);
    EXPECT_EQ(state.done, 1);
    EXPECT_EQ(state.total, 3);
    const std::size_t callsBefore = calledIds(gateway_).size();
    ASSERT_FALSE(start().has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    controller().waitForWorkers();
    const std::vector<std::string> ids = calledIds(gateway_);
    EXPECT_EQ(std::multiset<std::string>(ids.begin() + static_cast<long>(callsBefore), ids.end()),
              (std::multiset<std::string>{"5", "held-2"}));
    EXPECT_EQ(linesContaining("采集记录中有 1 个宝贝已不在列表中"), 1);
    EXPECT_EQ(linesContaining("列表中有 2 行与前面的宝贝重复，每个宝贝只采集一次"), 1);
    EXPECT_EQ(linesContaining("继续上次未完成的采集：已完成 1/3 个宝贝"), 1);
    EXPECT_EQ(listener_.counts_.total, 3);
    EXPECT_EQ(listener_.counts_.success, 3);
    EXPECT_EQ(csvIds(target_.csvPath), (std::vector<std::string>{"5", "3", "held-2"}));
}

// A journal left by a list of other items is never mixed into this one's file: a start refuses it,
// a restart discards it and copies the whole list.
TEST_F(CollectionRunTest, AJournalOfAnotherListIsOnlyDiscardedOnRestart) {
    addRows({"1", "held-2"});
    ASSERT_FALSE(start().has_value());
    ASSERT_NO_FATAL_FAILURE(stopOnceItemsEnded(1, 1));
    // The held call is recorded once the server sees its connection close, which may come
    // after the workers have ended: it must not be counted as the restart's.
    ASSERT_TRUE(gateway_.waitForRequests(2));

    holdHeld_ = false;
    ASSERT_TRUE(list_.clear());
    addRows({"3", "4"});
    const JournalState state = foundJournal(controller());
    EXPECT_EQ(state.kind, JournalState::Kind::OtherRun);
    EXPECT_EQ(state.done, 1);
    EXPECT_EQ(start(), (Problem{ProblemCode::JournalOfOtherRun, state.path}));
    const std::size_t callsBefore = calledIds(gateway_).size();
    ASSERT_FALSE(start(RunStart::Restart).has_value());
    ASSERT_TRUE(listener_.waitForEnd());
    EXPECT_EQ(calledIds(gateway_).size() - callsBefore, 2u);
    EXPECT_EQ(listener_.counts_.success, 2);
    EXPECT_EQ(test::readCsv(test::readFile(target_.csvPath)).size(), 3u);
}

// A run works from what it started with: the path box, the settings and the list changed
// while it goes count from the next run. The list's rows keep their places (removing and
// replacing them is refused), rows added are the next run's.
TEST_F(CollectionRunTest, ARunCopiesExactlyWhatItStartedWith) {
    struct Case {
        const char* name;
        std::function<bool()> change;  // whether the change was taken
        bool taken;
    };
    const Case cases[] = {
        {"the path",
         [&] {
             target_ = OutputTarget::fromPath(folder_.file("other.csv"));
             return true;
         },
         true},
        {"the version and the stock",
         [&] {
             options_.update([](OptionsValues& v) {
                 v.pendingOutputVersion = 5;
                 v.overrideStock = true;
                 v.stockValue = "77";
             });
             return true;
         },
         true},
        {"a row deleted", [&] { return list_.removeAt(0); }, false},
        {"the list cleared", [&] { return list_.clear(); }, false},
        {"another list imported",
         [&] {
             return list_.replaceAll({{"x", "", "", "other-1"}, {"y", "", "", "other-2"}});
         },
         false},
        {"a row added",
         [&] {
             list_.append({"late", "", "", "late-9"});
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target_ = OutputTarget::fromPath(folder_.file("out.csv"));
        options_.update([](OptionsValues& v) {
            v.pendingOutputVersion = 4;
            v.overrideStock = false;
        });
        controller().waitForWorkers();
        list_.clear();
        std::filesystem::remove(target_.csvPath);
        addRows({"1", "2", "3", "4"});
        const std::size_t callsBefore = calledIds(gateway_).size();
        gatewayDelayMs_ = 60;
        ASSERT_FALSE(start().has_value());
        EXPECT_EQ(c.change(), c.taken);
        ASSERT_TRUE(listener_.waitForEnd());
        gatewayDelayMs_ = 0;
        controller().waitForWorkers();

        const std::vector<std::string> ids = calledIds(gateway_);
        std::vector<std::string> asked(ids.begin() + static_cast<long>(callsBefore), ids.end());
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, (std::vector<std::string>{"1", "2", "3", "4"})) << "each once";
        EXPECT_FALSE(test::fileExists(folder_.file("other.csv")));
        EXPECT_FALSE(test::fileExists(folder_.file("other")));
        const auto records = test::readCsv(test::readFile(folder_.file("out.csv")));
        ASSERT_EQ(records.size(), 1u + 4u) << "the 4.X header and the start's four rows";
        for (const auto& record : records) {
            EXPECT_EQ(record.size(), 46u);
        }
        EXPECT_EQ(records[1][9], "3") << "the stock the item has";
        EXPECT_EQ(list_.size(), c.taken && std::string(c.name) == "a row added" ? 5u : 4u);
    }
}

// One file, one version: the version on the settings page, saved or not, makes the header,
// the rows and the picture entries alike.
TEST_F(CollectionRunTest, TheHeaderAndTheRowsFollowTheSameVersion) {
    struct Case {
        int applied;
        int shown;
        std::size_t headerLines;
        std::size_t columns;
    };
    for (const Case c : {Case{4, 5, 3, 44}, Case{5, 4, 1, 46}}) {
        SCOPED_TRACE(c.shown);
        options_.update([&](OptionsValues& v) {
            v.outputVersion = c.applied;
            v.pendingOutputVersion = c.shown;
        });
        controller().waitForWorkers();
        list_.clear();
        std::filesystem::remove(target_.csvPath);
        addRows({"1", "2"});
        ASSERT_FALSE(start().has_value());
        ASSERT_TRUE(listener_.waitForEnd());
        const auto records = test::readCsv(test::readFile(target_.csvPath));
        ASSERT_EQ(records.size(), c.headerLines + 2);
        for (const auto& record : records) {
            EXPECT_EQ(record.size(), c.columns);
        }
    }
}

// Every key refused for the call limit for the run's patience: the run stops by itself as a
// stop would, says why, and keeps its journal for another day; no CSV file is written.
TEST_F(CollectionRunTest, ASpentCallLimitStopsTheRunWithItsJournalKept) {
    callLimitPatience_ = 100ms;
    addRows({"1", "2", "limited-3"});
    ASSERT_FALSE(start().has_value());
    for (int tries = 0; tries < 3000 && controller().running(); ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(controller().running());
    controller().waitForWorkers();
    EXPECT_EQ(linesContaining("淘宝接口调用次数可能已用完"), 1);
    EXPECT_EQ(linesContaining("已采集的 2 个宝贝保存在采集记录中"), 1);
    {
        std::lock_guard lock(listener_.mutex_);
        ASSERT_EQ(listener_.problems_.size(), 1u);
        EXPECT_EQ(listener_.problems_[0].code, ProblemCode::CallLimitSpent);
        EXPECT_EQ(listener_.states_.back().state, RunState::Idle);
        EXPECT_EQ(listener_.finished_, 0);
    }
    EXPECT_FALSE(test::fileExists(target_.csvPath));
    const JournalState found = foundJournal(controller());
    EXPECT_EQ(found.kind, JournalState::Kind::Matching);
    EXPECT_EQ(found.done, 2);
}

}  // namespace
}  // namespace quill
