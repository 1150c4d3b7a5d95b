#include "support/collection_run_fixture.h"

#include <gtest/gtest.h>

#include <set>

#include "common/gbk_text.h"
#include "common/text_between.h"
#include "engine/csv_row.h"
#include "engine/existing_csv.h"
#include "engine/journal_expectation.h"
#include "engine/run_journal.h"
#include "intake/list_file.h"
#include "support/csv_reader.h"
#include "support/listener_probes.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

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

// A log listener may stop the run on the worker's thread that hands it a line of that run:
// the line no longer reaches it under the run's gate, which the stop waits for.
TEST_F(CollectionRunTest, ALogListenerMayStopTheRun) {
    gatewayDelayMs_ = 200;
    addRows({"1", "2", "3", "4", "5", "6", "7", "8"});
    std::promise<bool> stopped;
    bool once = false;
    test::CallingListener stopper([&](const std::string& line) {
        if (!once && gbkToUtf8(line).find(" 个宝贝 下载完成！") != std::string::npos) {
            once = true;
            stopped.set_value(controller().stopRun());
        }
    });
    log_.addListener(&stopper);
    test::withinDeadlockGuard([&] {
        ASSERT_FALSE(start().has_value());
        EXPECT_TRUE(stopped.get_future().get());
        controller().waitForWorkers();
    });
    log_.removeListener(&stopper);

    EXPECT_EQ(linesContaining("已停止：已完成 "), 1);
    EXPECT_EQ(linesContaining("下载完成！成功："), 0);
    EXPECT_EQ(listener_.states_.back().state, RunState::Idle);
    EXPECT_FALSE(test::fileExists(target_.csvPath));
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

}  // namespace
}  // namespace quill
