// What the sandbox marketplace serves besides the gateway: shop pages and pictures carrying what
// the client reads, the connections it counts, and the program folder it writes.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "common/gbk_text.h"
#include "support/catalogue_items.h"
#include "support/sandbox_calls.h"

namespace quill::test {
namespace {

// Writes bytes from 0x80 up, the percent sign and the space as %XX and passes other ASCII through,
// so slashes keep dividing the path. It works on bytes, not characters, and so serves GBK and
// UTF-8 alike: byte 0xE5 becomes "%E5", and a percent sign becomes "%25".
std::string percentEncoded(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a plain char may be negative from 0x80 up; it would then pass the ASCII
    // test below and give a wrong index into hex.
    for (unsigned char c : bytes) {
        if (c < 0x80 && c != '%' && c != ' ') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Reads each shop's first page, last page and category pages as a client would, by searching the
// text with patterns. The number of matches must agree with the item count that the page itself
// states.
TEST_F(SandboxTest, ShopPagesCarryTheMarkersAndTheirLayoutsPatterns) {
    struct Layout {
        const char* shop;
        int count;
        int pages;
        // Pages are the count divided by this, rounded up: 40 items at 6 a page make 7 pages, and
        // 13 at 5 make 3.
        int perPage;
        const char* itemPattern;
        const char* pricePattern;
    };
    const Layout layouts[] = {
        {"putong", 40, 7, 6,
         R"re(<a target="_blank" href="(.*?)" class="permalink" style="">\n(.*?)\n\s*</a>)re",
         R"re(&yen;</s><strong>(.*?)</strong>\n)re"},
        {"wangpu", 13, 3, 5,
         R"re(<a class="item-name" href=".*?id=(.*?)" target="_blank">(.*?)</a>)re",
         R"re(<span class="c-price">(.*?)</span>)re"},
        {"dianpujie", 5, 1, 8, R"re(<a title="(.*?)"  href=".*?id=(.*?)" target="_blank">)re",
         R"re(<strong>(.*?) 元</strong>)re"},
        {"empty", 0, 0, 6, R"re(class="permalink")re", R"re(&yen;)re"},
    };
    const auto matches = [](const std::string& text, const char* pattern) {
        const std::regex re(pattern, std::regex::icase);
        // The empty braces become a default-made iterator, which marks the end, so the distance is
        // the number of matches.
        return static_cast<int>(
            std::distance(std::sregex_iterator(text.begin(), text.end(), re), {}));
    };
    // Builds the text in which a page states its totals. For 40 items on page 1 of 7 it holds "40"
    // in the first span and "1/7" in the second.
    const auto markers = [](int count, int page, int pages) {
        return "共搜索到<span>" + std::to_string(count) +
               "</span>个符合条件的商品。</div>\n<div class=\"pagination\"><span "
               "class=\"page-info\">" +
               std::to_string(page) + "/" + std::to_string(pages) + "</span>";
    };
    for (const auto& layout : layouts) {
        const std::string home = sandbox.shop(layout.shop);
        ASSERT_FALSE(home.empty()) << layout.shop;
        const SandboxReply first = SandboxProcess::get(home + "search.htm?search=y");
        ASSERT_EQ(first.status, 200) << layout.shop;
        // Some patterns expect a bare line feed right after a tag, and a carriage return before it
        // would make them fail. The raw bytes can be searched, as 0x0D is not part of a two-byte
        // GBK character.
        EXPECT_EQ(first.body.find('\r'), std::string::npos) << layout.shop << " has CR";
        // Pages come as GBK, while the patterns and markers here are UTF-8, so the text is
        // converted before it is compared.
        const std::string page = gbkToUtf8(first.body);
        EXPECT_NE(page.find(markers(layout.count, 1, layout.pages)), std::string::npos)
            << layout.shop;
        // A shop can have fewer items than fit on a page: 5 with room for 8 gives 5, and the empty
        // shop gives 0.
        const int onFirstPage = std::min(layout.count, layout.perPage);
        EXPECT_EQ(matches(page, layout.itemPattern), onFirstPage) << layout.shop;
        EXPECT_EQ(matches(page, layout.pricePattern), onFirstPage) << layout.shop;
        // The empty shop states "1/0" on its first page and has no last page or categories to look
        // at.
        if (layout.pages == 0) {
            continue;
        }
        const std::string last = gbkToUtf8(
            SandboxProcess::get(home + "search.htm?&pageNum=" + std::to_string(layout.pages)).body);
        EXPECT_NE(last.find(markers(layout.count, layout.pages, layout.pages)), std::string::npos)
            << layout.shop;
        // The last page may be partly filled, so at least one item is asked for and not a full
        // page.
        EXPECT_GT(matches(last, layout.itemPattern), 0) << layout.shop;

        // Category pages, by each form of address the intake and the walk use.
        for (const auto& category : catalogueLines(sandbox, "category")) {
            if (category[1] != layout.shop) {
                continue;
            }
            const std::string key = category[2];
            // The cell has a label of six characters in front of the number, as has the next one;
            // the label is cut off before the conversion.
            const int count = std::stoi(category[3].substr(6));
            const int pages = std::stoi(category[4].substr(6));
            // Three addresses for one category: scid, catId and the category's own page name. They
            // must agree on the totals and on the number of items shown.
            for (const std::string& path : {"search.htm?&search=y&scid=" + key +
                                                "&viewType=grid&orderType=_hotsell&pageNum=1",
                                            "search.htm?&search=y&catId=" + key +
                                                "&viewType=grid&orderType=_hotsell&pageNum=1",
                                            "category-" + key + ".htm"}) {
                const std::string text = gbkToUtf8(SandboxProcess::get(home + path).body);
                EXPECT_NE(text.find(markers(count, 1, pages)), std::string::npos) << path;
                EXPECT_EQ(matches(text, layout.itemPattern), std::min(count, layout.perPage))
                    << path;
            }
        }
    }

    // "普通" links mostly carry "&" after the id; a few end at the id and cannot be read.
    const std::string putong =
        gbkToUtf8(SandboxProcess::get(sandbox.shop("putong") + "search.htm?&pageNum=1").body);
    EXPECT_NE(putong.find("id=41000000001&amp;"), std::string::npos);
    EXPECT_NE(putong.find("id=41000000004\" class=\"permalink\""), std::string::npos);
}

// Picks its samples from the catalogue: the first picture of each type, the first with a name
// outside ASCII, and the first that is empty.
TEST_F(SandboxTest, PicturesHaveTheBytesOfTheirFormat) {
    const std::map<std::string, std::string> magic = {
        {"jpg", "\xFF\xD8\xFF"}, {"png", "\x89PNG\r\n\x1A\n"}, {"gif", "GIF89a"}};
    std::map<std::string, std::string> firstOfType;
    std::string chinese, empty;
    for (const auto& line : catalogueLines(sandbox, "picture")) {
        // emplace leaves an existing entry alone, so the first picture listed for a type is kept.
        firstOfType.emplace(line[2], line[1]);
        // Empty pictures are passed over, since two empty bodies would be equal whatever the
        // address.
        if (chinese.empty() && !isAscii(line[1]) && line[2] != "empty") {
            chinese = line[1];
        }
        if (empty.empty() && line[2] == "empty") {
            empty = line[1];
        }
    }
    for (const auto& [type, bytes] : magic) {
        ASSERT_EQ(firstOfType.count(type), 1u) << type;
        const SandboxReply reply =
            SandboxProcess::get(sandbox.base() + firstOfType[type].substr(1));
        EXPECT_EQ(reply.status, 200) << type;
        EXPECT_EQ(reply.body.rfind(bytes, 0), 0u) << type;
    }

    // A Chinese name answers the same bytes whether its address is GBK or UTF-8.
    ASSERT_FALSE(chinese.empty());
    // Encoded first and shortened afterwards. The leading slash is plain ASCII and stays one
    // character, so dropping one character removes just the slash.
    const SandboxReply asGbk =
        SandboxProcess::get(sandbox.base() + percentEncoded(utf8ToGbk(chinese)).substr(1));
    const SandboxReply asUtf8 =
        SandboxProcess::get(sandbox.base() + percentEncoded(chinese).substr(1));
    EXPECT_EQ(asGbk.status, 200);
    // Keeps the comparison below from passing on two answers without content.
    EXPECT_FALSE(asGbk.body.empty());
    EXPECT_EQ(asGbk.body, asUtf8.body);

    ASSERT_FALSE(empty.empty());
    const SandboxReply nothing = SandboxProcess::get(sandbox.base() + empty.substr(1));
    EXPECT_EQ(nothing.status, 200);
    EXPECT_TRUE(nothing.body.empty());
    EXPECT_EQ(SandboxProcess::get(sandbox.base() + "taobao/none.jpg").status, 404);
}

// The network model: a connection the client keeps is one connection however many requests
// it carries, and only its first answer waits for the handshake's delay.
TEST_F(SandboxTest, ConnectionsAreCountedAndKeptWhileTheClientKeepsThem) {
    // reset_counts sets the connection and request totals to zero, so requests made before this
    // point do not show in the figures below.
    ASSERT_TRUE(sandbox.setFaults("reset=1&reset_counts=1&connect_delay_ms=30"));
    const std::string base = sandbox.base();
    // httplib takes scheme, host and port without a path, so the slash at the end of the base is
    // cut off.
    httplib::Client kept(base.substr(0, base.size() - 1));
    kept.set_keep_alive(true);
    for (int i = 0; i < 3; ++i) {
        const auto result = kept.Get("/news.html");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
    }
    // Three requests share one connection. Reading the control values must not be counted itself,
    // or the second reading would be above 3.
    EXPECT_EQ(sandbox.controlValue("connections.total"), "1");
    EXPECT_EQ(sandbox.controlValue("requests.total"), "3");

    // Without keep-alive httplib opens a connection for each request, so two requests raise the
    // total from 1 to 3.
    httplib::Client closing(base.substr(0, base.size() - 1));
    ASSERT_TRUE(closing.Get("/news.html"));
    ASSERT_TRUE(closing.Get("/news.html"));
    EXPECT_EQ(sandbox.controlValue("connections.total"), "3");
    ASSERT_TRUE(sandbox.setFaults("reset_counts=1"));
    EXPECT_EQ(sandbox.controlValue("connections.total"), "0");
}

// Starts a sandbox of its own, told to write a program folder, and checks that the files there
// name this instance's addresses and that those addresses answer. It does not use the shared
// fixture because the folder is asked for when the process starts.
TEST(SandboxHome, WritesAProgramFolderForThisInstance) {
    // A writable array, because mkdtemp puts the real name in place of the X characters; the path
    // is taken from it afterwards.
    char pattern[] = "/tmp/quillmor-sandbox-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    {
        // Lives in a block of its own so that it is gone before the folder is removed.
        SandboxProcess sandbox({"--write-home", dir.string()});
        const auto read = [](const std::filesystem::path& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        EXPECT_EQ(read(dir / "options" / "endpoints.ini"),
                  "[ENDPOINTS]\r\ngateway=" + sandbox.gateway() + "\r\nitem_host=" +
                      sandbox.itemHost() + "\r\nmall_item_host=" + sandbox.mallItemHost() +
                      "\r\nvendor_base=" + sandbox.vendorBase() + "\r\n");
        EXPECT_EQ(read(dir / "options" / "app2.xml"),
                  SandboxProcess::get(sandbox.vendorBase() + "/app2.xml").body);

        // Every list line has four cells, and its address is an item page of this instance.
        const std::string list = read(dir / "sample-list.txt");
        ASSERT_FALSE(list.empty());
        // The list must end with a complete line. getline then gives no extra line after it.
        EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            // getline takes off the line feed only, so the carriage return is still there to be
            // checked and removed.
            ASSERT_EQ(line.back(), '\r');
            line.pop_back();
            std::vector<std::string> cells;
            // Cuts at each "||": "a||b" gives "a", then goes on at position 3. When no bar is
            // left, the length worked out from npos is larger than the line, and substr takes the
            // rest as the last cell.
            for (std::size_t at = 0;;) {
                const std::size_t bar = line.find("||", at);
                cells.push_back(line.substr(at, bar - at));
                if (bar == std::string::npos) {
                    break;
                }
                at = bar + 2;
            }
            ASSERT_EQ(cells.size(), 4u) << line;
            const SandboxReply page = SandboxProcess::get(cells[3]);
            // Cell 1 is the item's id and cell 0 the start of the page title; both must be found
            // on the page whose address is in cell 3.
            EXPECT_NE(page.body.find("itemId:\"" + cells[1] + "\","), std::string::npos);
            EXPECT_NE(page.body.find("<title>" + cells[0]), std::string::npos);
            // The mall host must serve the same id, though the list does not give its address.
            const SandboxReply mall = SandboxProcess::get("http://" + sandbox.mallItemHost() +
                                                          "/item.htm?id=" + cells[1]);
            EXPECT_NE(mall.body.find("itemId:\"" + cells[1] + "\","), std::string::npos);
        }
        const SandboxReply missing =
            SandboxProcess::get("http://" + sandbox.itemHost() + "/item.htm?id=41999999999");
        // A page for an unknown item carries no item id, which is how it can be told from a real
        // one.
        EXPECT_EQ(missing.body.find("itemId:"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quill::test
