// quillmor-cli collect's failed items: the exit status, the failed list and its retry.

#include <gtest/gtest.h>

#include <set>

#include "support/cli_collect_fixture.h"
#include "support/sandbox_collection.h"

namespace quill {
namespace {

// Exit 0 only when every item was copied; 2 when the run ended with failures, which are
// listed beside the CSV file; an earlier CSV file survives a run that copied nothing.
TEST_F(CliCollect, ExitStatusSaysWhetherEveryItemWasCopied) {
    // Serves both as input and as expected output: the failed list must repeat the row exactly as
    // the list file had it.
    const std::string gone = "gone||1||1.00||http://x/item.htm?id=1\r\n";
    const auto keys = sandbox_.credentials();
    struct Case {
        const char* name;
        std::string faults;
        std::string list;
        int status;
        int rows;             // in the CSV file, -1: the earlier file is kept
        std::string failed;   // the failed list's content
        const char* outLine;  // in the log
    };
    // A refused key costs no item while another key is left: with one refused both items are
    // copied and the status is 0, with all three refused the item ends up in the failed list and
    // the status is 2.
    const Case cases[] = {
        {"a key refused for good", "key_error=" + keys[0].appKey + ":25",
         catalogueListLine(1, sandbox_.itemHost()) + catalogueListLine(2, sandbox_.itemHost()), 0,
         2, "", "第1组App参数无法使用"},
        {"entries without a key or a secret", "vendor_incomplete=1",
         catalogueListLine(1, sandbox_.itemHost()), 0, 1, "",
         "已略过 2 组缺少appkey或appsecret的App参数"},
        {"an item that is gone", "", catalogueListLine(1, sandbox_.itemHost()) + gone, 2, 1, gone,
         "  失败原因：第：2/2 个宝贝 淘宝接口 宝贝不存在或已删除"},
        {"nothing copied", "", gone, 2, -1, gone, "没有采集成功的宝贝"},
        {"a service error that does not clear", "service_error_items=" + test::catalogueId(2),
         catalogueListLine(1, sandbox_.itemHost()) + catalogueListLine(2, sandbox_.itemHost()), 2,
         1, catalogueListLine(2, sandbox_.itemHost()),
         "  失败原因：第：2/2 个宝贝 淘宝接口 答复错误：code=15 msg=Remote service error "
         "sub_code=isv.item-get-service-error:ITEM_SERVICE_ERROR"},
        {"every key refused for good",
         "key_error=" + keys[0].appKey + ":25," + keys[1].appKey + ":29," + keys[2].appKey + ":11",
         catalogueListLine(1, sandbox_.itemHost()), 2, -1,
         catalogueListLine(1, sandbox_.itemHost()), "没有可用的App参数了"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes first in the request, so that the faults of the case before are cleared
        // and only this case's remain.
        ASSERT_TRUE(sandbox_.setFaults("reset=1&" + c.faults));
        home_.write("list.txt", c.list);
        // Each case starts with a known earlier file, so its text afterwards tells whether the run
        // kept it or replaced it.
        home_.write("out/items.csv", "an earlier run's file");
        const auto result = collect("out/items.csv", -1, {"--replace"});
        EXPECT_EQ(result.exitStatus, c.status) << result.err;
        EXPECT_NE(result.out.find(c.outLine), std::string::npos) << result.out;
        if (c.rows < 0) {
            EXPECT_EQ(test::readFile(home_.file("out/items.csv")), "an earlier run's file");
            EXPECT_NE(result.err.find("原有的文件保持不变"), std::string::npos) << result.err;
        } else {
            // Reached only when rows is 0 or more, so adding the int to an unsigned number cannot
            // wrap.
            EXPECT_EQ(csv().size(), 3u + c.rows);  // the 5.X header has three lines
        }
        const std::string failedList = home_.file("out/items.failed.txt");
        EXPECT_EQ(test::readFile(failedList), c.failed);
        // Both sides are truth values: the error output must name the failed list when items
        // failed and must not name it otherwise.
        EXPECT_EQ(result.err.find("items.failed.txt") != std::string::npos, !c.failed.empty())
            << result.err;
    }
}

// Makes items 2 and 4 of four fail, then gives the failed list to a second run as its list file,
// which works because it holds ordinary list rows.
TEST_F(CliCollect, FailedListRetriesExactlyTheFailedItems) {
    writeList(1, 4);
    ASSERT_TRUE(sandbox_.setFaults("block_page_items=" + test::catalogueId(2) + "," +
                                   test::catalogueId(4)));
    const auto first = collect();
    ASSERT_EQ(first.exitStatus, 2) << first.err;
    // The failed rows are expected in the order of the list, 2 before 4.
    EXPECT_EQ(
        test::readFile(home_.file("out/items.failed.txt")),
        catalogueListLine(2, sandbox_.itemHost()) + catalogueListLine(4, sandbox_.itemHost()));

    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    // The retry writes to a CSV file of its own, so the records counted below are the retried
    // items and not those of the first run.
    const auto retry =
        test::runProgram(QUILLMOR_CLI_BIN, {"--home", home_.path(), "collect", "--list",
                                            home_.file("out/items.failed.txt"), "--out",
                                            home_.file("out/retry.csv")});
    ASSERT_EQ(retry.exitStatus, 0) << retry.err;
    const auto records = test::readCsv(test::readFile(home_.file("out/retry.csv")));
    // Three header lines and two items. It has to stop the test on a mismatch, because records 3
    // and 4 are read by index next.
    ASSERT_EQ(records.size(), 3u + 2u);
    const std::size_t idColumn = test::csvColumn(OutputVersion::Assistant5, "数字ID");
    // A set, because the order in which the two items were written does not matter here.
    std::set<std::string> ids{records[3][idColumn], records[4][idColumn]};
    EXPECT_EQ(ids, (std::set<std::string>{test::catalogueId(2), test::catalogueId(4)}));
    // The failed list takes its name from the CSV file, retry.csv giving retry.failed.txt, and a
    // run without failures must leave none.
    EXPECT_FALSE(test::fileExists(home_.file("out/retry.failed.txt")));
}

}  // namespace
}  // namespace quill
