#include "intake/address_intake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>

#include "common/gbk_text.h"
#include "common/text_between.h"
#include "support/proxy_process.h"
#include "support/scripted_http_server.h"
#include "web/transfer_settings.h"

namespace quill {
namespace {

// A "普通" page: every item link carries its id before an "&"; item 3 of each page has a link
// that ends with the id (skipped), and the last item has no price.
std::string plainPage(int page, int items) {
    std::string html = "<html>";
    for (int i = 1; i <= items; ++i) {
        const std::string id = std::to_string(page * 100 + i);
        const std::string link = i == 3 ? "http://item.example/item.htm?id=" + id
                                        : "http://item.example/item.htm?id=" + id + "&ns=1";
        html += "<a target=\"_blank\" href=\"" + link + "\" class=\"permalink\" style=\"\">\n宝贝" +
                id + "\n   </a>";
        if (i < items) {
            html += "&yen;</s><strong>" + std::to_string(i) + ".00</strong>\n";
        }
    }
    return utf8ToGbk(html + "</html>");
}

std::string searchHeader(const std::string& pageInfo) {
    return utf8ToGbk("共搜索到<span> 35 </span>个符合条件的商品。<span class=\"page-info\">" +
                     pageInfo + "</span>");
}

class AddressIntakeTest : public ::testing::Test {
  protected:
    AddressIntakeTest()
        : shop_([this](const test::RecordedRequest& request) {
              const std::string target = request.target();
              {
                  std::lock_guard lock(mutex_);
                  targets_.push_back(target);
              }
              if (target.starts_with("/item.htm")) {
                  return test::httpAnswer(200, itemPage_);
              }
              const std::string page = textBetween(target + "#", "pageNum=", "#");
              if (page.empty()) {
                  return test::httpAnswer(200, searchHeader(pageInfo_));
              }
              test::ServerReply reply = test::httpAnswer(200, plainPage(std::stoi(page), 4));
              // Early pages answer last when asked to: the list must not follow the timing.
              reply.pause = std::chrono::milliseconds(
                  earlyPagesSlow_ ? 40 * std::max(0, 8 - std::stoi(page)) : 0);
              return reply;
          }) {
        log_.addListener(&recorder_);
        endpoints_.itemHost = "item.example";
        host_ = shop_.address("").substr(7);
    }
    ~AddressIntakeTest() override { log_.removeListener(&recorder_); }

    void add(const std::string& address, IntakeMode mode) {
        TaskRunner tasks;
        AddressIntake intake(list_, log_, endpoints_, tasks);
        intake.addToList(address, mode);
        intake.waitForWalks();
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> utf8;
        for (const std::string& line : recorder_.lines()) {
            utf8.push_back(gbkToUtf8(line));
        }
        return utf8;
    }
    int linesContaining(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines()) {
            n += line.find(text) != std::string::npos;
        }
        return n;
    }
    std::vector<std::string> targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }

    std::mutex mutex_;
    std::vector<std::string> targets_;
    std::string itemPage_ = "<html><TITLE>Dress - shop</TITLE><script>var g={itemId:\"42\",}";
    std::string pageInfo_ = "1/7";
    std::atomic<bool> earlyPagesSlow_{false};
    test::ScriptedHttpServer shop_;
    std::string host_;
    ItemList list_;
    ActivityLog log_;
    ActivityLogRecorder recorder_;
    Endpoints endpoints_;
};

TEST_F(AddressIntakeTest, ItemPageGivesOneRowWithTheAddressAsTyped) {
    const std::string address = shop_.address("/item.htm?id=42") + "  ";
    add(address, IntakeMode::Item);
    EXPECT_TRUE(recorder_.lines().empty());
    add(address, IntakeMode::Item);
    ASSERT_EQ(list_.size(), 1u) << "the same item twice gives one row";
    EXPECT_EQ(*list_.rowAt(0), (ItemListRow{"Dress - shop", "", address, "42"}));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_TRUE(lines()[0].ends_with("  已在列表中的 1 个宝贝没有重复添加\r\n"));
}

TEST_F(AddressIntakeTest, SharedTextGivesItsFirstWebAddress) {
    const std::string address = shop_.address("/item.htm?id=42");
    add(utf8ToGbk("【淘宝】") + address + utf8ToGbk(" 「Dress」点击链接直接打开 ") + address +
            "&x=2",
        IntakeMode::Item);
    ASSERT_EQ(list_.size(), 1u);
    EXPECT_EQ(list_.rowAt(0)->address, address);
    EXPECT_EQ(targets(), std::vector<std::string>{"/item.htm?id=42"});
}

TEST_F(AddressIntakeTest, ItemPageWithoutIdOrTitleIsRefused) {
    for (const std::string& page :
         {std::string("<title>x</title>"), std::string("itemId:\"42\", <title> </title>")}) {
        itemPage_ = page;
        add(shop_.address("/item.htm?id=1"), IntakeMode::Item);
    }
    add(utf8ToGbk("请输入宝贝地址"), IntakeMode::Item);
    EXPECT_EQ(list_.size(), 0u);
    EXPECT_EQ(linesContaining("  地址输入不正确，未识别到宝贝！\r\n"), 3);
    add("   ", IntakeMode::Item);
    add("http://x/", IntakeMode::None);
    EXPECT_EQ(recorder_.lines().size(), 3u) << "blank address or no mode: nothing logged";
}

TEST_F(AddressIntakeTest, ShopWalkReadsEveryPageOnceAndEndsOnce) {
    add("http://" + host_ + "/index.htm", IntakeMode::Shop);
    EXPECT_EQ(targets().front(), "/search.htm?search=y");
    EXPECT_EQ(linesContaining("  共搜索到：35 个商品\r\n"), 1);
    EXPECT_EQ(linesContaining("  宝贝页码从第 1 页到第  7  页下载，总页码数是 7 页！\r\n"), 1);
    EXPECT_EQ(linesContaining("正在读取宝贝列表 第：  "), 7);
    EXPECT_EQ(linesContaining("  读取成功，成功提取了：  "), 7);
    ASSERT_EQ(linesContaining("  宝贝下载完成 【共提取了：  21  个宝贝】\r\n"), 1);
    // The shop's own count is higher than what its pages hold: the end says so.
    const std::vector<std::string> all = lines();
    ASSERT_GE(all.size(), 3u);
    EXPECT_TRUE(all[all.size() - 3].ends_with("宝贝下载完成 【共提取了：  21  个宝贝】\r\n"));
    EXPECT_TRUE(all[all.size() - 2].ends_with(
        "  读取结束：读取 7/7 页，添加 21 个宝贝，重复跳过 0 个，读取失败 0 页\r\n"));
    EXPECT_TRUE(all.back().ends_with("  店铺显示共 35 个商品，本次只找到 21 个（少 14 个）\r\n"));
    std::set<std::string> pages;
    for (const std::string& target : targets()) {
        pages.insert(target);
    }
    for (int p = 1; p <= 7; ++p) {
        EXPECT_TRUE(pages.count("/search.htm?&pageNum=" + std::to_string(p))) << p;
    }
    ASSERT_EQ(list_.size(), 21u) << "three rows a page: the link without \"&\" is skipped";
    for (const ItemListRow& row : list_.rows()) {
        EXPECT_EQ(row.address, "http://item.example/item.htm?id=" + row.itemId);
        EXPECT_EQ(gbkToUtf8(row.name), "宝贝" + row.itemId);
        // Prices pair with items by position: the page's fourth link finds no fourth price.
        const char last = row.itemId.back();
        const std::string expected = last == '4' ? "" : std::string(1, last) + ".00";
        EXPECT_EQ(row.price, expected) << row.itemId;
    }
}

TEST_F(AddressIntakeTest, PagesJoinTheListInPageOrderWhateverTheirTiming) {
    earlyPagesSlow_ = true;
    add("http://" + host_ + "/index.htm", IntakeMode::Shop);
    std::vector<std::string> ids;
    for (const ItemListRow& row : list_.rows()) {
        ids.push_back(row.itemId);
    }
    std::vector<std::string> expected;
    for (int page = 1; page <= 7; ++page) {
        for (int item : {1, 2, 4}) {
            expected.push_back(std::to_string(page * 100 + item));
        }
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(linesContaining("  宝贝下载完成 【共提取了：  21  个宝贝】\r\n"), 1);
}

TEST_F(AddressIntakeTest, OnePageWalk) {
    pageInfo_ = "1/1";
    add("http://" + host_ + "/", IntakeMode::Shop);
    EXPECT_EQ(linesContaining("正在读取宝贝列表"), 1);
    EXPECT_EQ(linesContaining("宝贝下载完成"), 1);
}

TEST_F(AddressIntakeTest, ShopAddressesThatNameNoShop) {
    endpoints_.mallItemHost = host_;
    add("http://" + host_ + "/item.htm?id=1", IntakeMode::Shop);  // the mall's item host
    add("http://" + host_, IntakeMode::Shop);                     // no "/" after the host
    add(host_ + "/", IntakeMode::Shop);                           // no "http://"
    add("https://" + host_ + "/item.htm?id=1", IntakeMode::Shop);
    add("https://ITEM.example/item.htm?id=1", IntakeMode::Shop);  // host letter case aside
    EXPECT_EQ(linesContaining("  店铺地址输入不正确，未识别到宝贝！\r\n"), 5);
    EXPECT_EQ(linesContaining("共搜索到"), 0) << "refused before a page was read";
    EXPECT_TRUE(targets().empty());
}

// A walk through a proxy that takes no connection names the proxy once and reads no page,
// instead of calling the address wrong.
TEST_F(AddressIntakeTest, ADeadProxyIsNamedBeforeAnyPage) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::unusedPort());
    const ScopedProxyChoice proxy({ProxyMode::Manual, dead, "seller", "s3cret"});
    for (const IntakeMode mode : {IntakeMode::Shop, IntakeMode::Item}) {
        add("http://" + host_ + "/", mode);
    }
    EXPECT_EQ(linesContaining("  代理服务器无法连接：http://seller:***@127.0.0.1:"), 2);
    EXPECT_EQ(linesContaining("s3cret"), 0);
    EXPECT_EQ(linesContaining("地址输入不正确"), 0);
    EXPECT_EQ(linesContaining("共搜索到"), 0);
    EXPECT_TRUE(targets().empty());
}

TEST_F(AddressIntakeTest, PageCountsThatStartNoWalk) {
    struct Case {
        const char* pageInfo;
        const char* line;
    };
    const Case cases[] = {
        {"25", "  该店铺未识别到宝贝！\r\n"},  // no "/"
        {"1/abc", "  该店铺未识别到宝贝！\r\n"},
        {"1/999999999", "超出范围"},
    };
    for (const Case& c : cases) {
        recorder_.clear();
        pageInfo_ = c.pageInfo;
        add("http://" + host_ + "/", IntakeMode::Shop);
        EXPECT_EQ(linesContaining(c.line), 1) << c.pageInfo;
        EXPECT_EQ(linesContaining("正在读取宝贝列表"), 0) << c.pageInfo;
    }
    // A category says so in its own words.
    recorder_.clear();
    pageInfo_ = "25";
    add("http://" + host_ + "/search.htm?&scid=7&x=1", IntakeMode::List);
    EXPECT_EQ(linesContaining("  该分类未识别到宝贝！\r\n"), 1);
    pageInfo_ = "1/２";  // full-width digit
    add("http://" + host_ + "/", IntakeMode::Shop);
    EXPECT_EQ(linesContaining("正在读取宝贝列表"), 2);
}

TEST_F(AddressIntakeTest, HugeHostilePagesEndWithoutRows) {
    // Many megabytes of half-open tags: no marker, no template match, no hang.
    std::string junk;
    for (int i = 0; i < 200000; ++i) {
        junk +=
            "<a target=\"_blank\" href=\"x\" class=\"permalink\" style=\"\">\n<span "
            "class=\"page-info\">";
    }
    itemPage_ = junk;
    add(shop_.address("/item.htm?id=1"), IntakeMode::Item);
    EXPECT_EQ(list_.size(), 0u);
    EXPECT_EQ(linesContaining("  地址输入不正确，未识别到宝贝！\r\n"), 1);
}

TEST_F(AddressIntakeTest, CategoryKeysAndTheirPageAddresses) {
    struct Case {
        std::string address;
        const char* firstPage;  // empty: refused
    };
    const std::string base = "http://" + host_ + "/search.htm?";
    const Case cases[] = {
        {base + "x=1&scid=77&y",
         "/search.htm?&search=y&scid=77&viewType=grid&orderType=_hotsell&pageNum=1"},
        {base + "a=1&scid=5&catId=9&z",
         "/search.htm?&search=y&catId=9&viewType=grid&orderType=_hotsell&pageNum=1"},
        {"http://" + host_ + "/category-123.htm",
         "/search.htm?&search=y&catId=123&viewType=grid&orderType=_hotsell&pageNum=1"},
        {base + "scid=77&y", ""},  // the key right after "?" is not found
    };
    pageInfo_ = "1/1";
    for (const Case& c : cases) {
        {
            std::lock_guard lock(mutex_);
            targets_.clear();
        }
        recorder_.clear();
        add(c.address, IntakeMode::List);
        if (std::string(c.firstPage).empty()) {
            EXPECT_EQ(linesContaining("  分类地址输入不正确，未识别到宝贝！\r\n"), 1) << c.address;
            EXPECT_TRUE(targets().empty());
            continue;
        }
        ASSERT_EQ(targets().size(), 2u) << c.address;
        EXPECT_EQ(targets()[1], c.firstPage) << c.address;
    }
}

}  // namespace
}  // namespace quill
