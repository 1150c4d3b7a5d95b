// Collection runs against a gateway in trouble: slow, silent, cut short, failing with error
// pages, refusing a key, or out of calls. Faulty items end without a row; every other item
// gets exactly the row it gets from a healthy gateway, and the totals match the file.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "support/healthy_run_suite.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "web/web_limits.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

const char* const kNextCredential = "通过当前App参数调用'淘宝官方接口'失败！正在尝试下一组App";
const char* const kBusy =
    "####################淘宝接口忙,请点'暂停'按钮5分钟后再点'继续'按钮接着处理";

class GatewayFaults : public test::HealthyRunSuite {
  protected:
    void SetUp() override {
        HealthyRunSuite::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(sandbox_->setFaults("reset=1&reset_counts=1"));
        }
    }

    // The run's rows are the healthy rows of every item but the failing ones, its totals
    // match them, and every item has its start and end line.
    static void expectRowsAndTotals(const test::SandboxCollection& run,
                                    const std::set<int>& failing) {
        const auto rows = run.comparableRows();
        EXPECT_EQ(run.csvRows().size(), rows.size()) << "an item has two rows";
        for (int k = 1; k <= kItems; ++k) {
            const std::string id = test::catalogueId(k);
            if (failing.count(k) != 0) {
                EXPECT_EQ(rows.count(id), 0u) << "item " << k << " failed but has a row";
            } else if (rows.count(id) == 0) {
                ADD_FAILURE() << "item " << k << " lost";
            } else {
                EXPECT_EQ(rows.at(id), healthyRows_.at(id)) << "item " << k;
            }
            const std::string position = "第：" + std::to_string(k) + "/" + std::to_string(kItems);
            EXPECT_EQ(run.linesContaining(position + " 个宝贝:item " + std::to_string(k)), 1);
            EXPECT_EQ(run.linesContaining(position + " 个宝贝 下载完成！\r\n"), 1);
        }
        const int success = kItems - static_cast<int>(failing.size());
        int finished = 0;
        for (const test::RunEvent& e : run.events().events()) {
            if (e.kind == test::RunEvent::Kind::Finished) {
                ++finished;
                EXPECT_EQ(e.counts.total, kItems);
                EXPECT_EQ(e.counts.success, static_cast<int>(rows.size()));
                EXPECT_EQ(e.counts.success, success);
                EXPECT_EQ(e.counts.failure, kItems - success);
            }
        }
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(run.linesContaining("下载完成！成功： " + std::to_string(success) + " 失败：" +
                                      std::to_string(kItems - success) + "\r\n"),
                  1);
    }

    static std::string ids(std::initializer_list<int> ks) {
        std::string text;
        for (int k : ks) {
            text += (text.empty() ? "" : ",") + test::catalogueId(k);
        }
        return text;
    }
};

TEST_F(GatewayFaults, FaultyAnswersFailTheirItemsAlone) {
    struct Case {
        const char* name;
        std::string faults;
        std::set<int> failing;
        int nextCredentialLines;  // -1: at least one
    };
    const Case cases[] = {
        {"slow answers", "latency_ms=40", {}, 0},
        // The client gives up after its time-out; the sandbox lets go a little later.
        {"answers that never come", "stall_seconds=5&stall_items=" + ids({3, 6}), {3, 6}, 0},
        {"answers cut in half", "truncate_items=" + ids({2, 5}), {2, 5}, 0},
        {"HTML error pages", "error500_items=" + ids({1, 8}), {1, 8}, 0},
        {"everything at once",
         "latency_ms=5&stall_seconds=5&stall_items=" + ids({7}) + "&truncate_items=" + ids({4}) +
             "&error500_items=" + ids({1}),
         {1, 4, 7},
         0},
        {"the first key refused", "refuse_key=" + sandbox_->credentials().front().appKey, {}, -1},
    };
    WebLimits limits;
    limits.httpFetchTimeout = 1500ms;
    ScopedWebLimits shortFetches(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sandbox_->setFaults("reset=1&reset_counts=1&" + c.faults));
        test::SandboxCollection run(*sandbox_);
        run.addCatalogueItems(1, kItems);
        ASSERT_TRUE(run.runToEnd());
        expectRowsAndTotals(run, c.failing);
        if (c.nextCredentialLines < 0) {
            // Each worker meets the refusal at most once: the good key becomes the shared one.
            EXPECT_GE(run.linesContaining(kNextCredential), 1);
            EXPECT_LE(run.linesContaining(kNextCredential), 5);
            EXPECT_EQ(run.credentials().currentIndex(), 2);
        } else {
            EXPECT_EQ(run.linesContaining(kNextCredential), c.nextCredentialLines);
        }
        EXPECT_EQ(run.linesContaining(kBusy), 0);
        EXPECT_EQ(run.linesContaining("宝贝不存在或参数无效"), 0);
    }
}

TEST_F(GatewayFaults, CallLimitRotatesThroughEveryKeyThenWaitsUntilTheGatewayServesAgain) {
    const auto keys = sandbox_->credentials();
    ASSERT_EQ(keys.size(), 3u);
    ASSERT_TRUE(sandbox_->setFaults("call_limit=2"));
    test::SandboxCollection run(*sandbox_);
    run.addCatalogueItems(1, kItems);
    const std::size_t seen = run.events().count();
    ASSERT_FALSE(run.controller().startRun());

    // Six calls go through, then every key is refused.
    const auto exhausted = [&] {
        if (sandbox_->controlValue("answers.item") != "6") {
            return false;
        }
        for (const auto& key : keys) {
            if (std::stoi(sandbox_->controlValue("calls." + key.appKey)) <= 2) {
                return false;
            }
        }
        return true;
    };
    for (int tries = 0; tries < 6000 && !exhausted(); ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(exhausted());
    // From then on the workers go round the keys, saying so after each pass.
    const int busyLines = run.linesContaining(kBusy);
    ASSERT_TRUE(run.waitForLines(kBusy, busyLines + 2, 60s));
    EXPECT_GE(run.linesContaining(kNextCredential), 3);
    EXPECT_TRUE(run.controller().running());
    EXPECT_EQ(sandbox_->controlValue("answers.item"), "6") << "a refused call was taken";

    // The gateway serves again: the waiting items go on and nothing is lost.
    ASSERT_TRUE(sandbox_->setFaults("call_limit=0"));
    ASSERT_TRUE(run.events().waitForCsvAfter(seen, 120s));
    run.waitForWorkers();
    expectRowsAndTotals(run, {});
}

TEST_F(GatewayFaults, StopEndsTheBusyWaitAtOnce) {
    ASSERT_TRUE(sandbox_->setFaults("call_limit=1"));
    test::SandboxCollection run(*sandbox_, /*busyWait=*/10min);
    run.addCatalogueItems(1, kItems);
    ASSERT_FALSE(run.controller().startRun());
    ASSERT_TRUE(run.waitForLines(kBusy, 1, 60s));
    run.controller().stopRun();
    const std::size_t lines = run.lines().lines().size();
    run.waitForWorkers(20s);  // liveness: the ten-minute wait gives way to the stop
    EXPECT_EQ(run.lines().lines().size(), lines);
    EXPECT_FALSE(test::fileExists(run.target().csvPath));
}

}  // namespace
}  // namespace quill
