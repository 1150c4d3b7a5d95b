// Collection runs against a gateway in trouble: slow, silent, cut short, failing with error
// pages, refusing a key, or out of calls. Faulty items end without a row; every other item
// gets exactly the row it gets from a healthy gateway, and the totals match the file.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "support/answered_start.h"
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
        const char* reason;       // in each failing item's reason line
        const char* onceLine;     // a line the run shows once, or nothing
        int nextCredentialLines;  // -1: at least one
    };
    const std::string keys[] = {sandbox_->credentials()[0].appKey,
                                sandbox_->credentials()[1].appKey,
                                sandbox_->credentials()[2].appKey};
    const std::set<int> all{1, 2, 3, 4, 5, 6, 7, 8};
    const Case cases[] = {
        {"slow answers", "latency_ms=40", {}, "", nullptr, 0},
        // The client gives up after its time-out, three times; the sandbox lets go later.
        {"answers that never come",
         "stall_seconds=5&stall_items=" + ids({3, 6}),
         {3, 6},
         "淘宝接口 超时，没有答复",
         nullptr,
         0},
        {"answers cut in half",
         "truncate_items=" + ids({2, 5}),
         {2, 5},
         "淘宝接口 答复不是淘宝接口的XML",
         nullptr,
         0},
        {"HTML error pages",
         "error500_items=" + ids({1, 8}),
         {1, 8},
         "淘宝接口 答复HTTP状态 500",
         nullptr,
         0},
        {"a block page instead of XML",
         "block_page_items=" + ids({4}),
         {4},
         "答复不是淘宝接口的XML（可能是拦截页或登录页",
         nullptr,
         0},
        {"everything at once",
         "latency_ms=5&stall_seconds=5&stall_items=" + ids({7}) + "&truncate_items=" + ids({4}) +
             "&error500_items=" + ids({1}),
         {1, 4, 7},
         "  失败原因：",
         nullptr,
         0},
        // Faults that clear by the next try cost nothing.
        {"a time-out that clears",
         "stall_seconds=5&flaky_items=" + ids({2, 7}),
         {},
         "",
         nullptr,
         0},
        {"a 503 that clears",
         "flaky_times=2&unavailable_items=" + ids({1, 3, 5}),
         {},
         "",
         nullptr,
         0},
        {"the first key refused for good",
         "key_error=" + keys[0] + ":11",
         {},
         "",
         "第1组App参数无法使用",
         0},
        {"every key refused for good",
         "key_error=" + keys[0] + ":25," + keys[1] + ":29," + keys[2] + ":12", all,
         "没有可用的App参数（", "没有可用的App参数了", 0},
        {"the computer's clock is off", "clock_skew_seconds=-7200", all, "电脑的时间不准", nullptr,
         0},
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
        for (int k = 1; k <= kItems; ++k) {
            const std::string reasonStart =
                "  失败原因：第：" + std::to_string(k) + "/" + std::to_string(kItems) + " 个宝贝";
            EXPECT_EQ(run.linesContaining(reasonStart), c.failing.count(k) ? 1 : 0) << k;
        }
        if (!c.failing.empty()) {
            EXPECT_EQ(run.linesContaining(c.reason), static_cast<int>(c.failing.size()));
        }
        if (c.onceLine != nullptr) {
            EXPECT_EQ(run.linesContaining(c.onceLine), 1);
        }
        if (c.nextCredentialLines < 0) {
            EXPECT_GE(run.linesContaining(kNextCredential), 1);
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
    ASSERT_FALSE(test::startAnswered(run.controller()));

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
    ASSERT_FALSE(test::startAnswered(run.controller()));
    ASSERT_TRUE(run.waitForLines(kBusy, 1, 60s));
    run.controller().stopRun();
    const std::size_t lines = run.lines().lines().size();
    run.waitForWorkers(20s);  // liveness: the ten-minute wait gives way to the stop
    EXPECT_EQ(run.lines().lines().size(), lines);
    EXPECT_FALSE(test::fileExists(run.target().csvPath));
}

}  // namespace
}  // namespace quill
