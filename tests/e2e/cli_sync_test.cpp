// quillmor-cli sync: a shop copied, changed at the source, then brought up to date; every byte
// of the CSV file is what the rules make of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <regex>

#include "common/file_lock.h"
#include "common/gbk_text.h"
#include "support/program_run.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

// Drives sync end to end against a sandbox shop. The fixture copies eight items with collect and
// keeps the CSV file's bytes; a test then changes the source through the sandbox's faults and runs
// sync on the same file. Expected rows are made by editing the copied text, so a byte changed
// beyond the intended one fails. copyShop therefore has to run before rowOf or the comparisons
// with the copied file mean anything. The tests cover a full update, a stop with a later
// continuation, and files that sync refuses.
std::string id(int k) {
    return std::to_string(41000000000LL + k);
}

// The records of a CSV file's text, each with its own bytes (line breaks in quotes included).
std::vector<std::string> rawRecords(const std::string& text) {
    // The list starts with one empty record so that back() is valid from the first character on.
    std::vector<std::string> records(1);
    bool quoted = false;
    for (char c : text) {
        records.back() += c;
        if (c == '"') {
            // A doubled quote inside a field flips this twice, so it leaves the state as it was.
            quoted = !quoted;
        } else if (c == '\n' && !quoted) {
            records.emplace_back();
        }
    }
    // What follows the last record's line break is dropped: an empty string when the text ends in
    // a line break, and also a last record that has none. Empty text gives no records.
    records.pop_back();
    return records;
}

class CliSync : public ::testing::Test {
  protected:
    CliSync() : sandbox_({"--write-home", home_.path()}) { home_.write("out/.keep", ""); }

    // Makes the starting point of a test: eight items copied with the given type in the options.
    // The first test calls it twice on the same path, so its second copy meets the CSV file of the
    // first.
    void copyShop(const std::string& version) {
        std::string list;
        for (int k = 1; k <= 8; ++k) {
            list += "item " + std::to_string(k) + "||" + id(k) + "||1.00||http://" +
                    sandbox_.itemHost() + "/item.htm?id=" + id(k) + "\r\n";
        }
        home_.write("list.txt", list);
        home_.write("options/options.ini", utf8ToGbk("[SAVE]\r\ntype=" + version + "\r\n"));
        const auto copied = test::runProgram(
            QUILLMOR_CLI_BIN, {"--home", home_.path(), "collect", "--list", home_.file("list.txt"),
                               "--out", csvPath(), "--replace"});
        ASSERT_EQ(copied.exitStatus, 0) << copied.err;
        // The bytes as copied are the baseline; rowOf reads them and not the file on disk, so it
        // still gives the old row after a sync.
        before_ = test::readFile(csvPath());
    }
    std::string csvPath() const { return home_.file("out/shop.csv"); }
    // Kept apart from sync() because the test that stops the program passes a signal and a
    // condition along with the same arguments.
    std::vector<std::string> syncArgs(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args{"--home", home_.path(), "sync", "--out", csvPath()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    test::ProgramResult sync(std::vector<std::string> extra = {}) const {
        return test::runProgram(QUILLMOR_CLI_BIN, syncArgs(std::move(extra)));
    }
    // The copied row of item k.
    std::string rowOf(int k) const {
        for (const std::string& record : rawRecords(before_)) {
            // The commas on both sides make the id match as a whole field, not as the tail of an
            // item address.
            if (record.find("," + id(k) + ",") != std::string::npos) {
                return record;
            }
        }
        ADD_FAILURE() << "no row for " << id(k);
        return {};
    }
    int journalLines() const {
        const std::string text = test::readFile(csvPath() + ".sync");
        // Counting line breaks leaves out a line that is only partly written.
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    // Declared before sandbox_, whose constructor argument needs this folder's path: members are
    // initialised in the order of their declaration.
    test::TempFolder home_;
    test::SandboxProcess sandbox_;
    std::string before_;
};

// "PRICE,0,STOCK," after the sale form "b": the two fields a sync may change in the row's head.
std::string head(const std::string& price, const std::string& stock) {
    return ",\"b\"," + price + ",0," + stock + ",";
}
// The price and stock of that head in the row.
std::pair<std::string, std::string> headOf(const std::string& row) {
    // A row without such a head fails the test and gives two empty strings.
    std::smatch m;
    const std::regex pattern(",\"b\",([^,]*),0,([^,]*),");
    EXPECT_TRUE(std::regex_search(row, m, pattern));
    return {m.str(1), m.str(2)};
}
// Rebuilds the exact text of the row's present head, to be searched for and replaced as one piece.
std::string headIn(const std::string& row) {
    const auto [price, stock] = headOf(row);
    return head(price, stock);
}
// The SKU of outer id QM-k-n in the row: "PRICE:QUANTITY:QM-k-n:".
std::string skuOf(const std::string& row, int k, int n) {
    std::smatch m;
    // The leading separator keeps the price from starting in the middle of a field, and substr(1)
    // below drops it again. The colon at the end keeps QM-2-1 from matching QM-2-10.
    const std::regex pattern("[;\"]([^:;\"]*):([^:;\"]*):QM-" + std::to_string(k) + "-" +
                             std::to_string(n) + ":");
    return std::regex_search(row, m, pattern) ? m.str(0).substr(1) : "";
}
// Changes the first occurrence only, in its own copy of the text. If from is missing, the test
// fails and the text comes back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
// Counts from 0. In "12.5:30:QM-2-1:" field 1 begins after the colon at 4 and ends before the one
// at 7, which gives "30".
std::string field(const std::string& sku, int n) {
    std::size_t begin = 0;
    for (int i = 0; i < n; ++i) {
        begin = sku.find(':', begin) + 1;
    }
    return sku.substr(begin, sku.find(':', begin) - begin);
}

TEST_F(CliSync, EveryRowIsWhatItsSourceSaysByteForByte) {
    for (const std::string version : {"4", "5"}) {
        SCOPED_TRACE("version " + version);
        // The second pass must copy a healthy shop, without the changes that the first pass set at
        // the source.
        sandbox_.setFaults("reset=1");
        copyShop(version);
        // The changes are set only after the copy, so they are differences between the CSV file
        // and the source. Item 6 is in none of them, though its stock is still expected to fall to
        // 0.
        ASSERT_TRUE(sandbox_.setFaults("item_price=" + id(1) + ":999.5&sku_price=" + id(2) +
                                       ":1:1.25&sku_quantity=" + id(2) + ":2:0&item_num=" + id(3) +
                                       ":0&sku_drop=" + id(4) + ":1&item_gone=" + id(5) +
                                       "&error500_items=" + id(7)));
        // What each row becomes: item 1 price up, 2 a SKU's price down and another's stock
        // to 0, 3 stock to 0, 4 changed shape (as it was), 5 gone and 6 off sale (stock 0,
        // item and SKUs), 7 failed (as it was), 8 unchanged.
        std::map<int, std::string> expected;
        for (int k = 1; k <= 8; ++k) {
            // Each expectation starts as the copied row, so items 4, 7 and 8, which get no edit
            // below, must come out unchanged.
            expected[k] = rowOf(k);
        }
        auto price = [&](int k) { return headOf(expected[k]).first; };
        auto stock = [&](int k) { return headOf(expected[k]).second; };
        expected[1] = replaced(expected[1], headIn(expected[1]), head("999.5", stock(1)));
        const std::string sku21 = skuOf(expected[2], 2, 1);
        const std::string sku22 = skuOf(expected[2], 2, 2);
        // Item 2 changes in its SKUs alone: the first keeps its quantity, the second its price,
        // and the row's head stays as copied.
        expected[2] = replaced(expected[2], sku21, "1.25:" + field(sku21, 1) + ":QM-2-1:");
        expected[2] = replaced(expected[2], sku22, field(sku22, 0) + ":0:QM-2-2:");
        expected[3] = replaced(expected[3], headIn(expected[3]), head(price(3), "0"));
        expected[5] = replaced(expected[5], headIn(expected[5]), head(price(5), "0"));
        // The item that is gone loses the stock of its four SKUs too, while each SKU keeps its
        // price.
        for (int n = 1; n <= 4; ++n) {
            const std::string sku = skuOf(expected[5], 5, n);
            expected[5] =
                replaced(expected[5], sku, field(sku, 0) + ":0:QM-5-" + std::to_string(n) + ":");
        }
        expected[6] = replaced(expected[6], headIn(expected[6]), head(price(6), "0"));

        const auto result = sync();
        // One failed item is enough for exit status 2, although the other rows are written.
        EXPECT_EQ(result.exitStatus, 2) << result.err;
        // The counts add up to 9 for eight items because item 2 counts under both price and stock:
        // price 1 and 2, stock 2 and 3, off sale 5 and 6, then 4, 7 and 8 once each.
        EXPECT_NE(result.out.find("同步完成：改价 2，改库存 2，下架 2，规格变化 1，失败 1，未变 1"),
                  std::string::npos)
            << result.out;
        // Rows are swapped in place within the copied text, so the comparison also covers the
        // header and the order of the rows.
        std::string file = before_;
        for (const auto& [k, row] : expected) {
            file = replaced(file, rowOf(k), row);
        }
        EXPECT_EQ(test::readFile(csvPath()), file);

        const std::string report = gbkToUtf8(test::readFile(home_.file("out/shop.sync.csv")));
        EXPECT_TRUE(
            report.starts_with("宝贝ID,宝贝名称,变化,原价格,新价格,原库存,新库存,说明\r\n"));
        const std::pair<int, const char*> changes[] = {
            {1, ",价格,"}, {2, ",价格和库存,"}, {3, ",库存,"}, {4, ",规格变化,"},
            {5, ",下架,"}, {6, ",下架,"},       {7, ",失败,"},
        };
        for (const auto& [k, word] : changes) {
            const std::size_t line = report.find("\r\n" + id(k) + ",");
            ASSERT_NE(line, std::string::npos) << k;
            // The search is held to this item's own line; line + 2 steps over the line break in
            // front of the id, which would otherwise be found as the end.
            EXPECT_NE(report.substr(line, report.find("\r\n", line + 2) - line).find(word),
                      std::string::npos)
                << k;
        }
        EXPECT_EQ(report.find(id(8)), std::string::npos);
        EXPECT_NE(test::readFile(home_.file("out/shop.failed.txt")).find(id(7)), std::string::npos);
        // A sync that ran to its end leaves no journal to continue from.
        EXPECT_FALSE(test::fileExists(csvPath() + ".sync"));
    }
}

TEST_F(CliSync, StoppedLeavesTheFileAndTheNextSyncContinues) {
    copyShop("5");
    ASSERT_TRUE(sandbox_.setFaults("stall_items=" + id(8) + "&item_price=" + id(1) + ":7.5"));
    // Item 8 is stalled, so the signal arrives while that item is still waiting and the others are
    // already in the journal.
    const auto stopped =
        test::runProgram(QUILLMOR_CLI_BIN, syncArgs(), SIGINT, [&] { return journalLines() >= 8; });
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EQ(stopped.exitStatus, 130) << stopped.err;
    EXPECT_EQ(test::readFile(csvPath()), before_);
    EXPECT_FALSE(test::fileExists(home_.file("out/shop.sync.csv")));

    // Only the item not read yet is asked for again.
    ASSERT_TRUE(sandbox_.setFaults("stall_items=&reset_counts=1"));
    const auto continued = sync();
    EXPECT_EQ(continued.exitStatus, 0) << continued.err;
    EXPECT_EQ(sandbox_.controlValue("calls.total"), "1");
    // Item 1 is not asked for again, so its new price can reach the file only from what the
    // stopped run had recorded.
    EXPECT_NE(test::readFile(csvPath()).find(head("7.5", headOf(rowOf(1)).second)),
              std::string::npos);

    ASSERT_TRUE(sandbox_.setFaults("reset_counts=1"));
    EXPECT_EQ(sync({"--restart"}).exitStatus, 0);
    EXPECT_EQ(sandbox_.controlValue("calls.total"), "8");
}

TEST_F(CliSync, RefusesALockedFileAndAFileNotOurs) {
    copyShop("4");
    {
        // The test holds the lock itself for the length of this block, so the sync inside it meets
        // a file that is in use.
        FileLock held(csvPath());
        ASSERT_EQ(held.outcome(), FileLock::Outcome::Held);
        const auto busy = sync();
        // 75 is EX_TEMPFAIL of sysexits.h: the same command may succeed later. The refusals below
        // end in 73, EX_CANTCREAT.
        EXPECT_EQ(busy.exitStatus, 75) << busy.err;
        EXPECT_EQ(test::readFile(csvPath()), before_);
    }
    home_.write("out/other.csv", "name,price\r\na,1\r\n");
    const auto other = test::runProgram(
        QUILLMOR_CLI_BIN, {"--home", home_.path(), "sync", "--out", home_.file("out/other.csv")});
    EXPECT_EQ(other.exitStatus, 73);
    EXPECT_NE(other.err.find("数字ID"), std::string::npos) << other.err;
    const auto missing = test::runProgram(
        QUILLMOR_CLI_BIN, {"--home", home_.path(), "sync", "--out", home_.file("out/none.csv")});
    EXPECT_EQ(missing.exitStatus, 73);
    EXPECT_EQ(test::runProgram(QUILLMOR_CLI_BIN, {"--home", home_.path(), "sync"}).exitStatus, 64);
}

}  // namespace
}  // namespace quill
