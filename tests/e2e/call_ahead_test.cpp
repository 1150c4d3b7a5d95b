// The gateway call for a worker's next item goes out while this item's pictures come: the
// sandbox sees the next calls while every picture stalls, never more than one ahead a worker,
// none after a stop or while the run is paused; what a call made ahead logs stands in its
// item's place, and a stopped run continued copies every item once.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>

#include "support/answered_start.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& done) {
    for (int tries = 0; tries < 6000; ++tries) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

int counter(const test::SandboxProcess& sandbox, const std::string& name) {
    return std::stoi(sandbox.controlValue(name));
}

int itemCalls(const test::SandboxProcess& sandbox, int first, int last) {
    int calls = 0;
    for (int k = first; k <= last; ++k) {
        calls += counter(sandbox, "calls.item." + test::catalogueId(k));
    }
    return calls;
}

// The first log line at or after `from` that holds the text; the lines' count when none does.
std::size_t lineWith(const std::vector<std::string>& lines, const std::string& text,
                     std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) {
            return i;
        }
    }
    return lines.size();
}

TEST(CallAhead, EachWorkerCallsForItsNextItemWhileItsPicturesStallThenStopsCalling) {
    test::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.setFaults("picture_fault=stall&stall_seconds=600"));
    test::SandboxCollection run(sandbox);
    run.addCatalogueItems(1, 15);
    ASSERT_TRUE(sandbox.setFaults("reset_counts=1"));
    ASSERT_FALSE(test::startAnswered(run.controller()));

    // Five items' pictures stall; their workers have called for five more meanwhile.
    ASSERT_TRUE(waitUntil([&] { return counter(sandbox, "calls.total") == 10; }));
    ASSERT_TRUE(run.controller().stopRun());
    run.waitForWorkers(20s);
    EXPECT_EQ(counter(sandbox, "calls.total"), 10) << "more than one call ahead a worker";
    EXPECT_EQ(itemCalls(sandbox, 1, 10), 10);
    EXPECT_EQ(itemCalls(sandbox, 11, 15), 0);
    // Only an item's first line names its worker; the pictures' own "开始下载" lines may or may
    // not have come before the stop.
    std::size_t begun = 0;
    for (const std::string& line : run.utf8Lines()) {
        begun += line.find("线程：") != std::string::npos &&
                 line.find("开始下载 第：") != std::string::npos;
    }
    EXPECT_EQ(begun, 5u) << "an item called ahead was logged as begun";
}

TEST(CallAhead, NoCallGoesAheadWhilePausedAndTheContinuedRunCopiesEveryItemOnce) {
    test::SandboxProcess sandbox;
    // Slow answers, so that the pause lands while the first five calls are on the way.
    ASSERT_TRUE(sandbox.setFaults("latency_ms=2000"));
    test::SandboxCollection run(sandbox);
    run.addCatalogueItems(1, 10);
    ASSERT_TRUE(sandbox.setFaults("reset_counts=1"));
    ASSERT_FALSE(test::startAnswered(run.controller()));
    ASSERT_TRUE(waitUntil([&] { return counter(sandbox, "requests.total") == 5; }));
    run.controller().pauseOrResume();

    // The answers come; each worker reads its item as far as its pictures, where it would
    // call for its next item, and waits there.
    ASSERT_TRUE(run.waitForLines("个宝贝   描述信息！", 10, 60s));
    ASSERT_TRUE(run.controller().stopRun());
    run.waitForWorkers(20s);
    EXPECT_EQ(counter(sandbox, "requests.total"), 5) << "a request went out while paused";
    EXPECT_EQ(itemCalls(sandbox, 6, 10), 0);

    ASSERT_TRUE(sandbox.setFaults("latency_ms=0"));
    ASSERT_TRUE(run.runToEnd());
    run.waitForWorkers();
    const auto rows = run.csvRows();
    std::set<std::string> ids;
    for (const test::CsvRecord& row : rows) {
        ids.insert(row.at(test::kIdColumn));
    }
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_EQ(ids.size(), 10u);
    EXPECT_EQ(itemCalls(sandbox, 6, 10), 5) << "an item was called twice, or not at all";
}

TEST(CallAhead, WhatACallMadeAheadLogsFollowsItsItemsFirstLine) {
    test::SandboxProcess sandbox;
    test::SandboxCollection run(sandbox);
    run.addCatalogueItems(1, 5);
    // Five items the marketplace does not have: each is called ahead by a worker.
    for (int k = 6; k <= 10; ++k) {
        run.itemList().append(
            {"gone " + std::to_string(k), "", "", "4199999999" + std::to_string(k)});
    }
    ASSERT_TRUE(run.runToEnd());
    run.waitForWorkers();
    const std::vector<std::string> lines = run.utf8Lines();
    for (int k = 6; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const std::string position = "第：" + std::to_string(k) + "/10";
        const std::size_t begun = lineWith(lines, "开始下载 " + position + " ");
        const std::size_t answer = lineWith(lines, position + " 个宝贝 淘宝接口答复：");
        const std::size_t ended = lineWith(lines, position + " 个宝贝 下载完成！");
        ASSERT_LT(ended, lines.size());
        EXPECT_LT(begun, answer);
        EXPECT_LT(answer, ended);
        EXPECT_EQ(lineWith(lines, position + " 个宝贝 淘宝接口答复：", answer + 1), lines.size());
    }
}

}  // namespace
}  // namespace quill
