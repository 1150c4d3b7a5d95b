// quillmor-cli add and xlsx: item, shop and category addresses of the sandbox marketplace
// become rows of a list file, each item once, one writer at a time.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "support/cli_add_fixture.h"

namespace quill {
namespace {

// Walks a shop in each of three page layouts and checks the rows against the sandbox's own
// entries, then the log's page count and the order of its lines.
TEST_F(CliAdd, EachShopLayoutGivesItsReadableItemsWithPricesByPosition) {
    struct Case {
        const char* shop;
        int pages;
    };
    for (const Case& c : {Case{"putong", 7}, Case{"wangpu", 3}, Case{"dianpujie", 1}}) {
        std::filesystem::remove(home_.file("list.txt"));
        const auto result = add("shop", sandbox_.shop(c.shop) + "index.htm");
        ASSERT_EQ(result.exitStatus, 0) << c.shop << result.err;
        const auto entries = shopEntries(c.shop);
        const auto list = rows();
        // Counts the entries marked readable: the bool adds 1 or 0. The other entries must not
        // turn into rows.
        std::size_t readable = 0;
        for (const auto& [id, entry] : entries) {
            readable += entry.readable;
        }
        EXPECT_EQ(list.size(), readable) << c.shop;
        for (const ItemListRow& row : list) {
            // An unknown id has to end the test here, because at() below would throw on it.
            ASSERT_TRUE(entries.count(row.itemId)) << c.shop << " " << row.itemId;
            EXPECT_TRUE(entries.at(row.itemId).readable);
            EXPECT_EQ(row.address, "http://" + sandbox_.itemHost() + "/item.htm?id=" + row.itemId);
            // A row may lack a price, but one that is there must belong to the same id, which
            // shows up prices paired with the wrong neighbour.
            if (!row.price.empty()) {
                EXPECT_EQ(row.price, entries.at(row.itemId).price) << c.shop << " " << row.itemId;
            }
        }
        EXPECT_EQ(count(result.out, "正在读取宝贝列表"), c.pages) << c.shop;
        EXPECT_EQ(count(result.out, "读取成功，成功提取了："), c.pages) << c.shop;
        EXPECT_EQ(count(result.out,
                        "宝贝下载完成 【共提取了：  " + std::to_string(list.size()) + "  个宝贝】"),
                  1)
            << c.shop << result.out;
        // The log must give the number found, then the page range, then the first page read. A
        // missing text is found at npos, the largest value, so losing either of the first two
        // fails a comparison; the third was counted above.
        const auto first = result.out.find("共搜索到：");
        const auto pagesLine = result.out.find("宝贝页码从第 1 页到第  " + std::to_string(c.pages));
        EXPECT_LT(first, pagesLine) << c.shop;
        EXPECT_LT(pagesLine, result.out.find("正在读取宝贝列表")) << c.shop;
    }
}

// The same category is named by scid, by catId and by the path of a category page, and the three
// forms must lead to the same four pages.
TEST_F(CliAdd, CategoryAddressesInEveryForm) {
    const std::string shop = sandbox_.shop("putong");
    for (const std::string& address :
         {shop + "search.htm?search=y&scid=700001001&orderType=x",
          shop + "search.htm?search=y&catId=700001001&x=1", shop + "category-700001001.htm"}) {
        std::filesystem::remove(home_.file("list.txt"));
        const auto result = add("list", address);
        ASSERT_EQ(result.exitStatus, 0) << address << result.err;
        EXPECT_EQ(count(result.out, "正在读取宝贝列表"), 4) << address;
        EXPECT_GT(rows().size(), 10u) << address;
    }
}

// One writer per list: a second add while a shop walk is adding to the list is refused at
// once (exit 75) and the first adds the whole shop.
TEST_F(CliAdd, SecondWriterOfAListIsRefused) {
    // The delay on the sandbox's answers keeps the first walk busy long enough for the second
    // program to meet its lock.
    ASSERT_TRUE(sandbox_.setFaults("latency_ms=200"));
    // Written by the walking thread, so it may be read only after the join.
    test::ProgramResult first;
    std::thread walking([&] { first = add("shop", sandbox_.shop("putong")); });
    const std::string lockFile = home_.file(".list.txt.lock");
    // Waits up to 500 times 10 ms, about 5 s, for the first program's lock file. Started sooner,
    // the second program could take the lock itself and the roles would be swapped.
    for (int tries = 0; tries < 500 && !std::filesystem::exists(lockFile); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto second = add("shop", sandbox_.shop("wangpu"));
    walking.join();
    EXPECT_EQ(second.exitStatus, 75) << second.err;
    EXPECT_NE(second.err.find("另一个程序正在写入这个宝贝列表文件"), std::string::npos)
        << second.err;
    EXPECT_EQ(first.exitStatus, 0) << first.err;
    // Every row the first said it added is there, and no other.
    const std::string out = first.out.substr(0, first.out.size() - 1);
    // The last line of the output is the number of rows added. With its final line break cut off,
    // "...\n42\n" leaves "42" after the last break; if no other break is left, npos + 1 wraps to 0
    // and the whole text is taken.
    EXPECT_EQ(std::to_string(rows().size()), out.substr(out.rfind('\n') + 1));
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "the lock file goes with its holder";
}

// One list goes through the whole test: the first add makes its single row, and the repeat, the
// page without an item and the empty shop must all leave it at one.
TEST_F(CliAdd, ItemPagesAppendAndBadAddressesFail) {
    const std::string address = "http://" + sandbox_.itemHost() + "/item.htm?id=41000000001";
    ASSERT_EQ(add("item", address).exitStatus, 0);
    // Pasted share text: its first web address is the item's.
    const auto again = add("item", "【淘宝】" + address + " 「宝贝」点击链接直接打开");
    ASSERT_EQ(again.exitStatus, 0);
    EXPECT_NE(again.out.find("已在列表中的 1 个宝贝没有重复添加"), std::string::npos) << again.out;
    const auto list = rows();
    ASSERT_EQ(list.size(), 1u) << "an item already listed is not added again";
    EXPECT_EQ(list[0].itemId, "41000000001");
    EXPECT_EQ(list[0].price, "");
    EXPECT_EQ(list[0].address, address);

    const auto bad = add("item", "http://" + sandbox_.itemHost() + "/nothing.htm");
    EXPECT_NE(bad.exitStatus, 0);
    EXPECT_NE(bad.out.find("地址输入不正确，未识别到宝贝！"), std::string::npos);
    const auto empty = add("shop", sandbox_.shop("empty"));
    EXPECT_NE(empty.exitStatus, 0);
    EXPECT_NE(empty.out.find("该店铺未识别到宝贝！"), std::string::npos);
    EXPECT_EQ(rows().size(), 1u);
}

// The list file's own items are not added again, and a walk whose page failed says so, exits
// 2 and adds what it read; walking again adds only what is missing.
TEST_F(CliAdd, EachItemOnceAndFailedPagesSaid) {
    const auto first = add("shop", sandbox_.shop("putong"));
    ASSERT_EQ(first.exitStatus, 0) << first.err;
    const auto whole = rows();
    ASSERT_FALSE(whole.empty());
    const auto twice = add("shop", sandbox_.shop("putong"));
    EXPECT_EQ(twice.exitStatus, 0) << twice.err;
    // Compares contents and order, so the second walk may neither append nor rearrange anything.
    EXPECT_EQ(rows(), whole);
    EXPECT_EQ(
        count(twice.out, "已在列表中的 " + std::to_string(whole.size()) + " 个宝贝没有重复添加"), 1)
        << twice.out;

    // With the list gone, the rows found next are only those of the walk with failures. Two of the
    // shop's seven pages are refused, hence 5/7 in the log.
    std::filesystem::remove(home_.file("list.txt"));
    ASSERT_TRUE(sandbox_.setFaults("walk_fault=403&walk_fault_pages=2,5"));
    const auto failed = add("shop", sandbox_.shop("putong"));
    EXPECT_EQ(failed.exitStatus, 2) << failed.err;
    EXPECT_EQ(count(failed.out, "第 2 页读取失败：答复HTTP状态 403"), 1) << failed.out;
    EXPECT_EQ(count(failed.out, "第 5 页读取失败：答复HTTP状态 403"), 1) << failed.out;
    EXPECT_EQ(count(failed.out, "读取结束：读取 5/7 页"), 1) << failed.out;
    const std::size_t partial = rows().size();
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, whole.size());

    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    // This walk starts from the partial list and has to fill in only what pages 2 and 5 held back.
    const auto mended = add("shop", sandbox_.shop("putong"));
    EXPECT_EQ(mended.exitStatus, 0) << mended.err;
    // The mended rows come after those already in the file, so the order can differ from the first
    // full walk. Both sides are therefore compared in order of item id.
    EXPECT_EQ(rowsById(), [&] {
        auto sorted = whole;
        std::sort(sorted.begin(), sorted.end(),
                  [](const ItemListRow& a, const ItemListRow& b) { return a.itemId < b.itemId; });
        return sorted;
    }());
}

// Ctrl-C ends a walk at once; the rows it read are added and counted.
TEST_F(CliAdd, InterruptStopsAWalkAndKeepsItsRows) {
    ASSERT_TRUE(sandbox_.setFaults("latency_ms=150"));
    // The interrupt waits for the sandbox to have counted 8 requests, not for a fixed time, so the
    // walk is under way on a slow machine as well.
    const auto result = test::runProgram(
        QUILLMOR_CLI_BIN,
        {"--home", home_.path(), "add", "--mode", "shop", "--list", home_.file("list.txt"),
         sandbox_.shop("big")},
        SIGINT, [&] { return std::stol(sandbox_.controlValue("requests.total")) >= 8; });
    // 130 is the usual status for a program ended by Ctrl-C: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(result.exitStatus, 130) << result.err;
    EXPECT_EQ(count(result.out, "读取已停止：读取 "), 1) << result.out;
    const std::string out = result.out.substr(0, result.out.size() - 1);
    EXPECT_EQ(std::to_string(rows().size()), out.substr(out.rfind('\n') + 1));
    EXPECT_LT(rows().size(), 4000u);
}

TEST_F(CliAdd, SpreadsheetOfAList) {
    add("shop", sandbox_.shop("dianpujie"));
    const auto result = test::runProgram(
        QUILLMOR_CLI_BIN, {"--home", home_.path(), "xlsx", "--list", home_.file("list.txt")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, home_.file("temp.xlsx") + "\n");
    // An xlsx file is a ZIP archive, and those begin with "PK". This shows the kind of file
    // written, not what its cells hold.
    EXPECT_TRUE(test::readFile(home_.file("temp.xlsx")).starts_with("PK"));
}

}  // namespace
}  // namespace quill
