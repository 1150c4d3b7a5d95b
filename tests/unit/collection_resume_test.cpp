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

namespace quill {
namespace {

using namespace std::chrono_literals;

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
                 v.outputVersion = OutputVersion::Assistant5;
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
            v.outputVersion = OutputVersion::Assistant4;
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
        OutputVersion shown;
        std::size_t headerLines;
        std::size_t columns;
    };
    for (const Case c :
         {Case{OutputVersion::Assistant5, 3, 44}, Case{OutputVersion::Assistant4, 1, 46}}) {
        SCOPED_TRACE(versionNumber(c.shown));
        options_.update([&](OptionsValues& v) { v.outputVersion = c.shown; });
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
// stop would, says why, and keeps its journal for another day; no CSV file is written. The
// refused item is called by a worker of its own, or ahead, while its worker copies another.
struct CallLimitCase {
    const char* name;
    std::vector<const char*> rows;
    int kept;
};

class CallLimitStop : public CollectionRunTest,
                      public ::testing::WithParamInterface<CallLimitCase> {};

TEST_P(CallLimitStop, ASpentCallLimitStopsTheRunWithItsJournalKept) {
    callLimitPatience_ = 100ms;
    for (const char* id : GetParam().rows) {
        list_.append({std::string("name-") + id, "", "", id});
    }
    const int kept = GetParam().kept;
    ASSERT_FALSE(start().has_value());
    for (int tries = 0; tries < 3000 && controller().running(); ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(controller().running());
    controller().waitForWorkers();
    EXPECT_EQ(linesContaining("淘宝接口调用次数可能已用完"), 1);
    EXPECT_EQ(linesContaining("已采集的 " + std::to_string(kept) + " 个宝贝保存在采集记录中"), 1);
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
    EXPECT_EQ(found.done, kept);
}

INSTANTIATE_TEST_SUITE_P(
    CollectionRunTest, CallLimitStop,
    ::testing::Values(CallLimitCase{"ByItsOwnWorker", {"1", "2", "limited-3"}, 2},
                      CallLimitCase{"Ahead", {"1", "2", "3", "4", "5", "6", "limited-7"}, 6}),
    [](const ::testing::TestParamInfo<CallLimitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quill
