// quillmor-cli add and xlsx: item, shop and category addresses of the sandbox marketplace
// become rows of a list file; hostile page texts and addresses with control bytes do not
// break them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "common/gbk_text.h"
#include "intake/list_file.h"
#include "intake/row_text.h"
#include "support/program_run.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

struct CatalogueEntry {
    std::string price;
    bool readable = false;
};

class CliAdd : public ::testing::Test {
  protected:
    CliAdd() : sandbox_({"--write-home", home_.path()}) {}

    test::ProgramResult add(const std::string& mode, const std::string& address) {
        return test::runProgram(QUILLMOR_CLI_BIN, {"--home", home_.path(), "add", "--mode", mode,
                                                   "--list", home_.file("list.txt"), address});
    }
    std::vector<ItemListRow> rows() const { return readListFile(home_.file("list.txt")).rows; }

    std::vector<ItemListRow> rowsById() const {
        std::vector<ItemListRow> list = rows();
        std::sort(list.begin(), list.end(),
                  [](const ItemListRow& a, const ItemListRow& b) { return a.itemId < b.itemId; });
        return list;
    }

    // The entries the sandbox put on a shop's pages, by item id.
    std::map<std::string, CatalogueEntry> shopEntries(const std::string& shop) const {
        std::map<std::string, CatalogueEntry> entries;
        std::istringstream listing(
            test::SandboxProcess::get(sandbox_.base() + "control/catalogue").body);
        for (std::string line; std::getline(listing, line);) {
            std::istringstream fields(line);
            std::string kind, name, page, id, price, readable;
            fields >> kind >> name >> page >> id >> price >> readable;
            if (kind == "entry" && name == shop) {
                entries[id] = {price.substr(6), readable == "readable=1"};
            }
        }
        return entries;
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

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
        std::size_t readable = 0;
        for (const auto& [id, entry] : entries) {
            readable += entry.readable;
        }
        EXPECT_EQ(list.size(), readable) << c.shop;
        for (const ItemListRow& row : list) {
            ASSERT_TRUE(entries.count(row.itemId)) << c.shop << " " << row.itemId;
            EXPECT_TRUE(entries.at(row.itemId).readable);
            EXPECT_EQ(row.address, "http://" + sandbox_.itemHost() + "/item.htm?id=" + row.itemId);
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
        const auto first = result.out.find("共搜索到：");
        const auto pagesLine = result.out.find("宝贝页码从第 1 页到第  " + std::to_string(c.pages));
        EXPECT_LT(first, pagesLine) << c.shop;
        EXPECT_LT(pagesLine, result.out.find("正在读取宝贝列表")) << c.shop;
    }
}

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
    ASSERT_TRUE(sandbox_.setFaults("latency_ms=200"));
    test::ProgramResult first;
    std::thread walking([&] { first = add("shop", sandbox_.shop("putong")); });
    const std::string lockFile = home_.file(".list.txt.lock");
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
    EXPECT_EQ(std::to_string(rows().size()), out.substr(out.rfind('\n') + 1));
    EXPECT_FALSE(std::filesystem::exists(lockFile)) << "the lock file goes with its holder";
}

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
    EXPECT_EQ(rows(), whole);
    EXPECT_EQ(
        count(twice.out, "已在列表中的 " + std::to_string(whole.size()) + " 个宝贝没有重复添加"), 1)
        << twice.out;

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
    const auto mended = add("shop", sandbox_.shop("putong"));
    EXPECT_EQ(mended.exitStatus, 0) << mended.err;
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
    const auto result = test::runProgram(
        QUILLMOR_CLI_BIN,
        {"--home", home_.path(), "add", "--mode", "shop", "--list", home_.file("list.txt"),
         sandbox_.shop("big")},
        SIGINT, [&] { return std::stol(sandbox_.controlValue("requests.total")) >= 8; });
    EXPECT_EQ(result.exitStatus, 130) << result.err;
    EXPECT_EQ(count(result.out, "读取已停止：读取 "), 1) << result.out;
    const std::string out = result.out.substr(0, result.out.size() - 1);
    EXPECT_EQ(std::to_string(rows().size()), out.substr(out.rfind('\n') + 1));
    EXPECT_LT(rows().size(), 4000u);
}

// The GBK text in one of the encodings a list file may use.
enum class Form { Gbk, Utf8, Utf16Le };
std::string inForm(Form form, const std::string& gbk) {
    if (form == Form::Gbk) {
        return gbk;
    }
    if (form == Form::Utf8) {
        return gbkToUtf8(gbk);
    }
    std::string bytes;
    for (const char16_t c : gbkToUtf16(gbk)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST_F(CliAdd, TheListKeepsEveryByteAndGetsTheRowInItsOwnEncoding) {
    const std::string address = "http://" + sandbox_.itemHost() + "/item.htm?id=41000000001";
    const std::string list = home_.file("kept.txt");
    auto addTo = [&] {
        std::vector<std::string> arguments{"--home", home_.path(), "add", "--mode",
                                           "item",   "--list",     list,  address};
        // Root reads a file of mode 200 all the same: the program runs without that power.
        if (::geteuid() != 0) {
            return test::runProgram(QUILLMOR_CLI_BIN, arguments);
        }
        arguments.insert(arguments.begin(),
                         {"--bounding-set", "-dac_override,-dac_read_search", QUILLMOR_CLI_BIN});
        return test::runProgram("/usr/bin/setpriv", arguments);
    };
    ASSERT_EQ(add("item", address).exitStatus, 0);
    const auto added = rows();
    ASSERT_EQ(added.size(), 1u);
    const ItemListRow& item = added[0];
    ASSERT_FALSE(isAscii(item.name)) << "the encoding of the row must show";
    const std::string row = item.name + "||" + item.itemId + "||" + item.price + "||" + address;

    struct Case {
        const char* what;
        std::optional<std::string> original;  // nothing: no file
        Form form = Form::Gbk;
        std::string lineBreak = "\r\n";
        bool breakFirst = false;
        mode_t mode = 0644;
        int status = 0;
        const char* message = "";
    };
    const Case cases[] = {
        {"notes, 3 and 5 fields, a bare address",
         utf8ToGbk("# 春装 2024\r\n"
                   "连衣裙||1||99.00||http://item.example/item.htm?id=1\r\n"
                   "coat||2||9.50\r\n"
                   "\r\n"
                   "coat||2||9.50||http://item.example/item.htm?id=2||spare\r\n"
                   "http://item.example/item.htm?id=3\r\n"
                   "衬衫 || 4 || || http://item.example/item.htm?id=4\r\n"
                   "（备注）\r\n"
                   "coat||5||1.00||http://item.example/item.htm?id=5\r\n")},
        {"UTF-8 without a mark", "连衣裙||1||99.00||http://item.example/item.htm?id=1\n# 备注\n",
         Form::Utf8, "\n"},
        {"UTF-16 with a mark",
         "\xFF\xFE" + inForm(Form::Utf16Le, utf8ToGbk("衬衫||4||||http://item.example/4\r\n")),
         Form::Utf16Le},
        {"no line break at the end",
         utf8ToGbk("连衣裙||1||99.00||http://item.example/item.htm?id=1\r\n备注"), Form::Gbk,
         "\r\n", true},
        {"no file", std::nullopt},
        {"a file that cannot be read", "coat||2||9.50||http://item.example/item.htm?id=2\r\n",
         Form::Gbk, "\r\n", false, 0200, 66, "无法读取宝贝列表文件"},
        {"a binary file", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), Form::Gbk, "\r\n",
         false, 0644, 66, "宝贝列表中没有宝贝"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(list);
        if (c.original) {
            home_.write("kept.txt", *c.original);
            ASSERT_EQ(::chmod(list.c_str(), c.mode), 0);
        }
        const auto result = addTo();
        EXPECT_EQ(result.exitStatus, c.status) << c.what << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
        if (c.original) {
            struct stat info {};
            ASSERT_EQ(::stat(list.c_str(), &info), 0) << c.what;
            EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
            ::chmod(list.c_str(), 0644);
        }
        const std::string bytes = test::readFile(list);
        const std::string original = c.original.value_or("");
        if (c.status != 0) {
            EXPECT_EQ(bytes, original) << c.what;
            continue;
        }
        const std::string expected =
            original + inForm(c.form, (c.breakFirst ? c.lineBreak : "") + row + c.lineBreak);
        EXPECT_EQ(bytes, expected) << c.what;
    }
}

TEST_F(CliAdd, HostilePagesGiveTheRowsOfPlainOnes) {
    struct Case {
        const char* what;
        std::string mode;
        std::string address;
        bool refused;  // with hostile pages
    };
    const std::string item = "/item.htm?id=41000000001";
    const Case cases[] = {
        {"item page: CR LF inside the title, a bar at its end", "item",
         "http://" + sandbox_.itemHost() + item, false},
        {"mall item page: an id holding CR LF and the separator", "item",
         "http://" + sandbox_.mallItemHost() + item, true},
        {"shop, 普通", "shop", sandbox_.shop("putong"), false},
        {"shop, 旺铺", "shop", sandbox_.shop("wangpu"), false},
        {"shop, 店铺街", "shop", sandbox_.shop("dianpujie"), false},
        {"category", "list", sandbox_.shop("putong") + "category-700001001.htm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sandbox_.setFaults("hostile_names=0"));
        std::filesystem::remove(home_.file("list.txt"));
        ASSERT_EQ(add(c.mode, c.address).exitStatus, 0);
        const auto plain = rowsById();
        ASSERT_FALSE(plain.empty());

        ASSERT_TRUE(sandbox_.setFaults("hostile_names=1"));
        std::filesystem::remove(home_.file("list.txt"));
        const auto result = add(c.mode, c.address);
        if (c.refused) {
            EXPECT_EQ(result.exitStatus, 65);
            EXPECT_NE(result.out.find("  地址输入不正确，未识别到宝贝！"), std::string::npos);
            EXPECT_TRUE(rows().empty());
            continue;
        }
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const auto hostile = rowsById();
        EXPECT_EQ(readListFile(home_.file("list.txt")).skippedLines, 0);
        ASSERT_EQ(hostile.size(), plain.size()) << "no row added, split or lost";
        for (std::size_t i = 0; i < hostile.size(); ++i) {
            EXPECT_TRUE(isItemId(hostile[i].itemId)) << hostile[i].itemId;
            // The walks' names end in "||999" CR on hostile pages: the bars and the CR go.
            const std::string name = c.mode == "item" ? plain[i].name : plain[i].name + "999";
            EXPECT_EQ(hostile[i].itemId, plain[i].itemId);
            EXPECT_EQ(hostile[i].name, name) << plain[i].itemId;
            EXPECT_EQ(hostile[i].price, plain[i].price) << plain[i].itemId;
            EXPECT_EQ(hostile[i].address, plain[i].address);
        }
    }
}

TEST_F(CliAdd, AddressesWithControlBytesAreRefusedBeforeAnyRequest) {
    struct Case {
        std::string mode;
        std::string address;
        const char* line;
    };
    const std::string item = "http://" + sandbox_.itemHost() + "/item.htm?id=41000000001";
    const std::string shop = sandbox_.shop("putong");
    const Case cases[] = {
        {"item", item + "\r\n", "  地址输入不正确，未识别到宝贝！"},
        {"item", item + "\r\nX-Injected: 1", "  地址输入不正确，未识别到宝贝！"},
        {"shop", shop + "\n", "  店铺地址输入不正确，未识别到宝贝！"},
        {"shop", shop + "index.htm\t", "  店铺地址输入不正确，未识别到宝贝！"},
        {"list", shop + "category-700001001.htm\x7F", "  分类地址输入不正确，未识别到宝贝！"},
        {"list", shop + "search.htm?search=y&scid=700001001&\r",
         "  分类地址输入不正确，未识别到宝贝！"},
    };
    const std::string before = "old||41000000002||1.00||" + item + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        home_.write("list.txt", before);
        ASSERT_TRUE(sandbox_.setFaults("reset_counts=1"));
        const auto result = add(c.mode, c.address);
        EXPECT_EQ(result.exitStatus, 65);
        EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
        EXPECT_EQ(test::readFile(home_.file("list.txt")), before);
        EXPECT_EQ(sandbox_.controlValue("requests.total"), "0");
    }
}

TEST_F(CliAdd, SpreadsheetOfAList) {
    add("shop", sandbox_.shop("dianpujie"));
    const auto result = test::runProgram(
        QUILLMOR_CLI_BIN, {"--home", home_.path(), "xlsx", "--list", home_.file("list.txt")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, home_.file("temp.xlsx") + "\n");
    EXPECT_TRUE(test::readFile(home_.file("temp.xlsx")).starts_with("PK"));
}

}  // namespace
}  // namespace quill
