// A vendor server that hands out no credentials at start: down, or answering empty. The
// command-line program refuses to run (status 69 and the start-up message); in the core the
// load gives an empty pool, and a run over an empty pool ends its items without a call.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>

#include "engine/csv_row.h"
#include "gateway/credential_loader.h"
#include "support/program_run.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"
#include "web/web_limits.h"

namespace quill {
namespace {

TEST(VendorDown, NoCredentialsNoRun) {
    struct Case {
        const char* name;
        std::function<void(test::SandboxProcess&)> breakVendor;
        bool gatewayUp;
    };
    const Case cases[] = {
        {"vendor answers empty",
         [](test::SandboxProcess& s) { ASSERT_TRUE(s.setFaults("vendor_empty=1")); }, true},
        {"vendor server down", [](test::SandboxProcess& s) { s.stop(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder home;
        test::SandboxProcess sandbox({"--write-home", home.path()});
        const std::string id = test::catalogueId(1);
        home.write("list.txt", "item||" + id + "||1.00||http://" + sandbox.itemHost() +
                                   "/item.htm?id=" + id + "\r\n");
        home.write("out/.keep", "");
        c.breakVendor(sandbox);

        const auto result = test::runProgram(
            QUILLMOR_CLI_BIN, {"--home", home.path(), "collect", "--list", home.file("list.txt"),
                               "--out", home.file("out/items.csv")});
        EXPECT_EQ(result.exitStatus, 69) << result.err;
        EXPECT_NE(result.err.find("预定信息 加载失败，请重新启动--"), std::string::npos)
            << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_FALSE(test::fileExists(home.file("out/items.csv")));

        // In the core: the pool comes back empty, and a run over it (which the programs never
        // start) still ends every item, as a failure with its reason, without a gateway call
        // and without a CSV file.
        test::SandboxCollection run(sandbox);
        EXPECT_EQ(run.credentials().size(), 0);
        run.addCatalogueItems(1, 2);
        ASSERT_TRUE(run.runToEnd());
        EXPECT_FALSE(test::fileExists(run.target().csvPath));
        EXPECT_EQ(run.linesContaining("下载完成！成功： 0 失败：2\r\n"), 1);
        EXPECT_EQ(run.linesContaining("没有可用的App参数（"), 2);
        if (c.gatewayUp) {
            EXPECT_EQ(sandbox.controlValue("calls.total"), "0");
        }
    }
}

// A vendor server that drips its answer has a whole-call limit at start-up, and Ctrl-C or
// SIGTERM end the CLI at once while it waits.
TEST(VendorDown, ADrippingVendorHasAnEndAndCanBeInterrupted) {
    test::TempFolder home;
    test::SandboxProcess sandbox({"--write-home", home.path(), "--vendor-drip"});
    {
        WebLimits limits;
        limits.scriptedWholeTimeout = std::chrono::milliseconds(1500);
        ScopedWebLimits shortCall(limits);
        Endpoints endpoints;
        endpoints.vendorServerBase = sandbox.vendorBase();
        const auto start = std::chrono::steady_clock::now();
        const CredentialLoad load = loadCredentials(endpoints, home.path());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(load.entries.empty());
        EXPECT_TRUE(load.nothingRead);
    }
    const std::string id = test::catalogueId(1);
    home.write("list.txt", "item||" + id + "||1.00||http://" + sandbox.itemHost() +
                               "/item.htm?id=" + id + "\r\n");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const auto start = std::chrono::steady_clock::now();
        const auto result = test::runProgram(
            QUILLMOR_CLI_BIN,
            {"--home", home.path(), "collect", "--list", home.file("list.txt"), "--out",
             home.file("out/items.csv")},
            signal,
            [&] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(1); });
        EXPECT_EQ(result.exitStatus, 130) << result.err;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_NE(result.err.find("已停止"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace quill
