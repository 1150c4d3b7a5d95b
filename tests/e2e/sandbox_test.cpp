// The sandbox marketplace itself: every later end-to-end test trusts it, so its gateway must
// refuse what the real one refuses, and its pages and pictures must carry what the client
// reads.

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "common/gbk_text.h"
#include "common/md5_text.h"
#include "support/catalogue_items.h"
#include "support/sandbox_process.h"

namespace quill::test {
namespace {

// Builds signed item calls, sends them to a running sandbox and checks the raw answers: items,
// refusals, shop pages, pictures, switched faults, connection counts and a written program folder.
// A call goes from itemCall, which fills the parameters, through signOf to queryOf, which appends
// the signature, so a parameter has to be changed before signing unless the mismatch is the point.
// The fixture gives each of its tests a sandbox of its own, and within a test a fault stays set
// until a later post changes or resets it. The field list below ends in a space, which is signed
// as it stands but sent as %20.
const std::string kFields =
    "prop_img.url,prop_img.properties,item_img.url,desc,title,cid,price,num,post_fee,input_str,"
    "input_pids,seller_cids,props,input_pids,input_str,property_alias,sku,outer_id,approve_status,"
    "has_discount,has_invoice,has_warranty,has_showcase,valid_thru,list_time,modified,delist_time,"
    "postage_id,location,freight_payer,post_fee,express_fee,ems_fee,has_warranty ";

// Formats the local time, shifted by the offset: -660 gives a stamp eleven minutes old, 660 one
// eleven minutes ahead. The text is 19 characters and its terminator, well within the buffer, and
// holds a space that queryOf has to escape.
std::string localTimestamp(long offsetSeconds = 0) {
    const std::time_t t = std::time(nullptr) + offsetSeconds;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// A signer of its own, independent of the client's: sorted names, secret around the pairs.
using Params = std::map<std::string, std::string>;

// Stamps the call with the present time, so its parameters go stale if kept too long before
// sending. The result carries no "sign" entry; signOf must not see one, and queryOf adds it last.
Params itemCall(const std::string& appKey, const std::string& numIid) {
    return {{"app_key", appKey},
            {"fields", kFields},
            {"format", "xml"},
            {"method", "taobao.item.get"},
            {"num_iid", numIid},
            {"sign_method", "md5"},
            {"timestamp", localTimestamp()},
            {"v", "2.0"}};
}

// Relies on std::map walking its names in sorted order. With the pairs a=1 and b=2 and the secret
// S, the text hashed is "Sa1b2S". Values go in raw, before any %20 replacement, so the receiver
// has to decode the query before it checks the signature.
std::string signOf(const Params& params, const std::string& secret) {
    std::string text = secret;
    for (const auto& [name, value] : params) {
        text += name + value;
    }
    return md5TextUpper(text + secret);
}

// The query as the client sends it: values raw except spaces, which go as %20.
std::string queryOf(const Params& params, const std::string& sign) {
    // The separator is left out only while the query is still empty, so the result starts with a
    // name and can be appended directly to the gateway address.
    std::string query;
    for (const auto& [name, value] : params) {
        query += (query.empty() ? "" : "&") + name + "=" +
                 std::regex_replace(value, std::regex(" "), "%20");
    }
    return query + "&sign=" + sign;
}

// Escapes bytes from 0x80 up, "%" and the space; other ASCII, such as "/" and ".", stays, so a
// whole path can be passed in. The loop variable is unsigned so that the shift yields an index
// from 0 to 15: byte 0xE7 gives hex[14] and hex[7], hence "%E7".
std::string percentEncoded(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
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

// Gives the digits of the code only when it stands directly after the error element and a
// non-empty message follows. An item answer, an HTML page and an empty body all give "none", so
// "none" alone doesn't prove success; the tests check the status or body as well.
std::string errorCode(const std::string& body) {
    static const std::regex code("<error_response><code>(\\d+)</code><msg>([^<]+)</msg>");
    std::smatch m;
    return std::regex_search(body, m, code) ? std::string(m[1]) : std::string("none");
}

// The default values double as the result of a failed request: status 0 with empty type and body.
struct RawReply {
    int status = 0;  // 0 when no whole answer came within the time-out
    std::string type;
    std::string body;
};

// SandboxProcess::get with the content type: a page in place of XML is told by it.
RawReply getRaw(const std::string& address, int timeoutSeconds) {
    // The search starts at index 7, past the slashes of the scheme, and so finds the one that
    // opens the path. The client gets what lies before it and Get the rest. An address with no
    // slash after the host would make the second substr throw.
    const std::size_t path = address.find('/', std::string_view("http://").size());
    httplib::Client client(address.substr(0, path));
    // The address is already escaped by queryOf or percentEncoded; the library's own encoding
    // could alter characters that the test means to send as they are.
    client.set_url_encode(false);
    client.set_connection_timeout(timeoutSeconds);
    // This limits each wait for data, not the length of the whole transfer, so a slow answer that
    // keeps trickling in can still arrive complete.
    client.set_read_timeout(timeoutSeconds);
    const auto result = client.Get(address.substr(path));
    // A refused connection, a time-out and an answer broken off midway all end here, which lets
    // callers compare with status 0 in place of handling an error type.
    if (!result) {
        return {};
    }
    return {result->status, result->get_header_value("Content-Type"), result->body};
}

// googletest builds a new fixture object for each test, so faults and counters set in one test
// can't reach the next. The member order matters: pairs is filled by asking sandbox, which
// therefore has to be declared, and so constructed, first.
class SandboxTest : public ::testing::Test {
  protected:
    // Signs exactly the parameters it sends, so any change made to them beforehand is covered by
    // the signature. Tests that need a mismatch, a time-out or the content type build the query
    // themselves.
    SandboxReply call(const Params& params, const std::string& secret) {
        return SandboxProcess::get(sandbox.gateway() + queryOf(params, signOf(params, secret)));
    }

    SandboxProcess sandbox;
    std::vector<SandboxCredential> pairs = sandbox.credentials();
};

TEST_F(SandboxTest, SignedCallGetsTheItemWithItsAwkwardFields) {
    // The tests index into pairs directly, so the count is asserted before the first access; a
    // failed ASSERT leaves the test.
    ASSERT_EQ(pairs.size(), 3u);
    // What each of the first items of every catalogue carries, as the escaped answer shows it.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"41000000001",
         {"<freight_payer>seller</freight_payer>", "&lt;IMG src=&quot;http://",
          "&lt;img src=&quot;http://", "&amp;nbsp;", ",", "\r\n", "<item_imgs><item_img>",
          "<location><city>"}},
        {"41000000002",
         {"&amp;amp;", "&apos;s", "<desc><![CDATA[<div", "<skus><sku>", "<quantity>",
          "<prop_imgs><prop_img>", "<properties>1627207:28320</properties>",
          "<property_alias>1627207:28320:", "<freight_payer>buyer</freight_payer>"}},
        {"41000000003",
         {"<title><![CDATA[", "*特价|限时<秒杀>.包邮?]]></title>", "background=&quot;http://",
          "细节图1.jpg&quot;"}},
        {"41000000004",
         {" &lt;", "&gt; 款式.A*B|C?</title>", "/img/foreign/", "/taobao/empty/",
          "?w=750&amp;amp;h=500&quot;"}},
    };
    for (const auto& [id, pieces] : expected) {
        const SandboxReply reply = call(itemCall(pairs[0].appKey, id), pairs[0].appSecret);
        ASSERT_EQ(reply.status, 200) << id;
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with" and npos means it doesn't, without a search through the rest of the body.
        EXPECT_EQ(reply.body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_get_response>"
                                   "<item>",
                                   0),
                  0u)
            << id;
        EXPECT_NE(reply.body.find("</item></item_get_response>"), std::string::npos) << id;
        for (const auto& piece : pieces) {
            EXPECT_NE(reply.body.find(piece), std::string::npos) << id << " lacks " << piece;
        }
    }

    // Only the fields asked for come back.
    Params narrow = itemCall(pairs[1].appKey, "41000000001");
    // Replaced before call signs the parameters; the narrowed list is what gets signed, and the
    // gateway has no reason to refuse it.
    narrow["fields"] = "title,price";
    const SandboxReply reply = call(narrow, pairs[1].appSecret);
    // Checking that the price is there keeps the next line honest: an error answer would lack the
    // description too.
    EXPECT_NE(reply.body.find("<price>"), std::string::npos);
    EXPECT_EQ(reply.body.find("<desc>"), std::string::npos);
}

TEST_F(SandboxTest, RefusedCallsAnswerWithCodeAndMessage) {
    ASSERT_FALSE(pairs.empty());
    const std::string key = pairs[0].appKey;
    const std::string secret = pairs[0].appSecret;
    struct Case {
        const char* what;
        // A function rather than a finished query, so that the time stamp is taken when the case
        // runs and not when the table is built.
        std::function<std::string()> query;
        const char* code;
    };
    const auto signedWith = [&](Params params, const std::string& withSecret) {
        return queryOf(params, signOf(params, withSecret));
    };
    const Case cases[] = {
        {"changed secret", [&] { return signedWith(itemCall(key, "41000000001"), secret + "x"); },
         "25"},
        {"stale time stamp",
         [&] {
             Params p = itemCall(key, "41000000001");
             // 660 seconds back is refused with code 31, as is 660 ahead in the next case. The
             // switch test further down shows a clock skew of 300 seconds still passing, so the
             // limit lies between the two.
             p["timestamp"] = localTimestamp(-11 * 60);
             return signedWith(p, secret);
         },
         "31"},
        {"time stamp ahead",
         [&] {
             Params p = itemCall(key, "41000000001");
             p["timestamp"] = localTimestamp(11 * 60);
             return signedWith(p, secret);
         },
         "31"},
        {"missing num_iid",
         [&] {
             Params p = itemCall(key, "41000000001");
             // Erased before signing, which leaves the signature right for what is sent; the
             // missing parameter is then the only ground for refusal.
             p.erase("num_iid");
             return signedWith(p, secret);
         },
         "40"},
        {"unknown key", [&] { return signedWith(itemCall("99999999", "41000000001"), secret); },
         "29"},
        {"value changed after signing",
         [&] {
             Params p = itemCall(key, "41000000001");
             // The order is the point here: the signature is made for the id ending in 1, then the
             // id is changed to the one ending in 2, so the hash no longer fits the query.
             const std::string sign = signOf(p, secret);
             p["num_iid"] = "41000000002";
             return queryOf(p, sign);
         },
         "25"},
        {"unknown num_iid", [&] { return signedWith(itemCall(key, "41999999999"), secret); }, "41"},
    };
    for (const auto& c : cases) {
        const SandboxReply reply = SandboxProcess::get(sandbox.gateway() + c.query());
        // A refusal still comes with HTTP status 200. The error shows only in the body, so a
        // client that looks at the status alone would take it for an item.
        EXPECT_EQ(reply.status, 200) << c.what;
        EXPECT_EQ(errorCode(reply.body), c.code) << c.what << ": " << reply.body;
    }
    // errorCode yields just the number, so the sub-code is looked for in the body of one more
    // call.
    const SandboxReply missing = call(itemCall(key, "41999999999"), secret);
    EXPECT_NE(missing.body.find("<sub_code>isv.item-not-exist"), std::string::npos);
}

TEST_F(SandboxTest, ShopPagesCarryTheMarkersAndTheirLayoutsPatterns) {
    // The page count is the item count divided by the page size, rounded up: 40 items at 6 a page
    // make 7 pages, 13 at 5 make 3, 5 at 8 make 1, and no items make 0.
    struct Layout {
        const char* shop;
        int count;
        int pages;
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
    // Counts the matches that don't overlap, regardless of letter case. The bare {} becomes a
    // default-made sregex_iterator, which is the end marker, so std::distance walks through every
    // match.
    const auto matches = [](const std::string& text, const char* pattern) {
        const std::regex re(pattern, std::regex::icase);
        return static_cast<int>(
            std::distance(std::sregex_iterator(text.begin(), text.end(), re), {}));
    };
    // The total and the page position are matched as one piece, line break included. For the first
    // page of "putong" it holds 40 and "1/7"; for the empty shop it holds 0 and "1/0", since the
    // page asked for is still number 1.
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
        // The item pattern of "putong" wants a line feed directly after the opening tag, which a
        // carriage return before it would spoil. The raw bytes are checked, before the conversion.
        EXPECT_EQ(first.body.find('\r'), std::string::npos) << layout.shop << " has CR";
        const std::string page = gbkToUtf8(first.body);
        EXPECT_NE(page.find(markers(layout.count, 1, layout.pages)), std::string::npos)
            << layout.shop;
        // A shop smaller than one page shows all it has: min(5, 8) is 5, while min(40, 6) is 6.
        // The empty shop gives 0, so its patterns must not match at all.
        const int onFirstPage = std::min(layout.count, layout.perPage);
        EXPECT_EQ(matches(page, layout.itemPattern), onFirstPage) << layout.shop;
        EXPECT_EQ(matches(page, layout.pricePattern), onFirstPage) << layout.shop;
        // With no pages there is no last one to fetch. The jump also skips the category checks
        // below for this shop.
        if (layout.pages == 0) {
            continue;
        }
        const std::string last = gbkToUtf8(
            SandboxProcess::get(home + "search.htm?&pageNum=" + std::to_string(layout.pages)).body);
        EXPECT_NE(last.find(markers(layout.count, layout.pages, layout.pages)), std::string::npos)
            << layout.shop;
        // Only "more than none", as the last page may be partly filled: 40 items leave 4 for page
        // 7, and 13 leave 3 for page 3.
        EXPECT_GT(matches(last, layout.itemPattern), 0) << layout.shop;

        // Category pages, by each form of address the intake and the walk use.
        for (const auto& category : catalogueLines(sandbox, "category")) {
            // The catalogue lists the categories of all shops together; the second cell names the
            // shop a line belongs to.
            if (category[1] != layout.shop) {
                continue;
            }
            const std::string key = category[2];
            // Six characters stand before the number in this cell and in the next one. std::stoi
            // throws when no digits follow, so a changed cell format fails the test rather than
            // passing with a wrong count.
            const int count = std::stoi(category[3].substr(6));
            const int pages = std::stoi(category[4].substr(6));
            // The same category under three addresses. Each has to give the same total, page
            // position and number of items, whichever parameter or file name carries the key.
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

TEST_F(SandboxTest, PicturesHaveTheBytesOfTheirFormat) {
    // The opening bytes by which each format is told. None of the literals holds a zero byte, so
    // building a std::string from them keeps them whole.
    const std::map<std::string, std::string> magic = {
        {"jpg", "\xFF\xD8\xFF"}, {"png", "\x89PNG\r\n\x1A\n"}, {"gif", "GIF89a"}};
    std::map<std::string, std::string> firstOfType;
    std::string chinese, empty;
    for (const auto& line : catalogueLines(sandbox, "picture")) {
        // emplace does nothing when the key is already there, so the first picture of each type in
        // the catalogue is the one kept.
        firstOfType.emplace(line[2], line[1]);
        // Pictures of type "empty" are passed over because the comparison further down needs a
        // body with bytes in it.
        if (chinese.empty() && !isAscii(line[1]) && line[2] != "empty") {
            chinese = line[1];
        }
        if (empty.empty() && line[2] == "empty") {
            empty = line[1];
        }
    }
    for (const auto& [type, bytes] : magic) {
        // Has to come before the lookup by [] below, which would add an empty address for a
        // missing type, and substr(1) on an empty string throws.
        ASSERT_EQ(firstOfType.count(type), 1u) << type;
        // base() ends in a slash and the catalogue addresses begin with one, so the first
        // character is dropped to avoid doubling it.
        const SandboxReply reply =
            SandboxProcess::get(sandbox.base() + firstOfType[type].substr(1));
        EXPECT_EQ(reply.status, 200) << type;
        EXPECT_EQ(reply.body.rfind(bytes, 0), 0u) << type;
    }

    // A Chinese name answers the same bytes whether its address is GBK or UTF-8.
    ASSERT_FALSE(chinese.empty());
    // The same name is escaped from two different byte sequences, its GBK form here and its UTF-8
    // form next, so the two requests differ on the wire.
    const SandboxReply asGbk =
        SandboxProcess::get(sandbox.base() + percentEncoded(utf8ToGbk(chinese)).substr(1));
    const SandboxReply asUtf8 =
        SandboxProcess::get(sandbox.base() + percentEncoded(chinese).substr(1));
    EXPECT_EQ(asGbk.status, 200);
    // Without this, two empty bodies would count as equal in the next check.
    EXPECT_FALSE(asGbk.body.empty());
    EXPECT_EQ(asGbk.body, asUtf8.body);

    ASSERT_FALSE(empty.empty());
    const SandboxReply nothing = SandboxProcess::get(sandbox.base() + empty.substr(1));
    EXPECT_EQ(nothing.status, 200);
    EXPECT_TRUE(nothing.body.empty());
    // An unknown name is a 404, which sets it apart from the known but empty picture above,
    // answered with 200 and no bytes.
    EXPECT_EQ(SandboxProcess::get(sandbox.base() + "taobao/none.jpg").status, 404);
}

TEST_F(SandboxTest, ControlPathFlipsGatewayFaults) {
    ASSERT_EQ(pairs.size(), 3u);
    const auto& [key, secret] = pairs[0];
    // Fetched before any fault is set and used as the yardstick for the rest of the test. That
    // works because an item's answer is the same byte for byte from call to call and from key to
    // key.
    const SandboxReply normal = call(itemCall(key, "41000000001"), secret);
    ASSERT_EQ(normal.status, 200);

    ASSERT_TRUE(sandbox.setFaults("error500_items=41000000001"));
    const SandboxReply broken = call(itemCall(key, "41000000001"), secret);
    EXPECT_EQ(broken.status, 500);
    EXPECT_NE(broken.body.find("<html>"), std::string::npos);
    // The fault is bound to the id listed, so another item answers as usual.
    EXPECT_EQ(call(itemCall(key, "41000000002"), secret).status, 200);

    // A stalled id gets no answer at all; the others are not held up by it.
    ASSERT_TRUE(sandbox.setFaults("reset=1&stall_items=41000000001"));
    const Params stalled = itemCall(key, "41000000001");
    // Sent without the call helper, which takes no time-out. One second is enough to see that
    // nothing comes.
    EXPECT_EQ(SandboxProcess::get(sandbox.gateway() + queryOf(stalled, signOf(stalled, secret)), 1)
                  .status,
              0);
    EXPECT_EQ(call(itemCall(key, "41000000002"), secret).status, 200);

    ASSERT_TRUE(sandbox.setFaults("reset=1&truncate_items=*"));
    // Integer division sets the cut: of 4001 bytes the first 2000 arrive.
    EXPECT_EQ(call(itemCall(key, "41000000001"), secret).body,
              normal.body.substr(0, normal.body.size() / 2));

    ASSERT_TRUE(sandbox.setFaults("reset=1&refuse_key=" + key));
    EXPECT_EQ(errorCode(call(itemCall(key, "41000000001"), secret).body), "11");
    // The refusal holds for the named key alone; a second pair still gets the unchanged item.
    EXPECT_EQ(call(itemCall(pairs[1].appKey, "41000000001"), pairs[1].appSecret).body, normal.body);

    // The limit counts per key. Two calls pass, the third gets code 7, and another key is still
    // served afterwards.
    ASSERT_TRUE(sandbox.setFaults("reset=1&call_limit=2"));
    EXPECT_EQ(call(itemCall(key, "41000000001"), secret).body, normal.body);
    EXPECT_EQ(call(itemCall(key, "41000000001"), secret).body, normal.body);
    EXPECT_EQ(errorCode(call(itemCall(key, "41000000001"), secret).body), "7");
    EXPECT_EQ(call(itemCall(pairs[2].appKey, "41000000001"), pairs[2].appSecret).body, normal.body);
    // The refused third call is counted too. The many calls made earlier with this key are not in
    // the 3, so the post above started the count anew.
    EXPECT_EQ(sandbox.controlValue("calls." + key), "3");
    EXPECT_EQ(sandbox.controlValue("answers.error.7"), "1");

    ASSERT_TRUE(sandbox.setFaults("reset=1"));
    EXPECT_EQ(call(itemCall(key, "41000000001"), secret).body, normal.body);
    // An unknown switch name and an unknown value for a known switch are both turned down, and
    // setFaults reports it by returning false.
    EXPECT_FALSE(sandbox.setFaults("no_such_switch=1"));
    EXPECT_FALSE(sandbox.setFaults("picture_fault=sometimes"));
}

TEST_F(SandboxTest, ControlPathFlipsVendorAndPictureFaults) {
    const std::string app2 = sandbox.vendorBase() + "/app2.xml";
    // The list is asked for with and without a slash between base and name, and both forms must
    // give the same bytes.
    EXPECT_EQ(SandboxProcess::get(app2).body,
              SandboxProcess::get(sandbox.vendorBase() + "app2.xml").body);
    ASSERT_TRUE(sandbox.setFaults("vendor_empty=1"));
    const SandboxReply emptyList = SandboxProcess::get(app2);
    EXPECT_EQ(emptyList.status, 200);
    EXPECT_TRUE(emptyList.body.empty());

    const auto pictures = catalogueLines(sandbox, "picture");
    // Two pictures are needed, one for the fault to hit and one to show that the match spares
    // others.
    ASSERT_GE(pictures.size(), 2u);
    const std::string hit = sandbox.base() + pictures[0][1].substr(1);
    const std::string spared = sandbox.base() + pictures[1][1].substr(1);
    for (const auto& [fault, status, emptyBody] :
         {std::tuple{"404", 404, false}, std::tuple{"empty", 200, true}}) {
        ASSERT_TRUE(sandbox.setFaults(std::string("reset=1&picture_fault=") + fault +
                                      "&picture_match=" + pictures[0][1]));
        const SandboxReply reply = SandboxProcess::get(hit);
        EXPECT_EQ(reply.status, status) << fault;
        // Tells the two faults apart by more than the status: the 404 has to carry some body,
        // while "empty" is a 200 with none.
        EXPECT_EQ(reply.body.empty(), emptyBody) << fault;
        EXPECT_EQ(SandboxProcess::get(spared).status, 200) << fault;
    }
    // A reset cut half-way is no complete answer.
    ASSERT_TRUE(sandbox.setFaults("reset=1&picture_fault=reset"));
    EXPECT_EQ(SandboxProcess::get(spared).status, 0);
    ASSERT_TRUE(sandbox.setFaults("reset=1"));
    EXPECT_EQ(SandboxProcess::get(spared).status, 200);
}

TEST_F(SandboxTest, EachSwitchChangesTheRawAnswerUntilReset) {
    ASSERT_EQ(pairs.size(), 3u);
    const std::string item = "41000000001";
    // Gives a finished address, so the time stamp is fixed when the table below is built. The loop
    // has to get through all the cases before that stamp falls out of the accepted window.
    const auto gatewayCall = [&](std::size_t pair, const std::string& id) {
        const Params params = itemCall(pairs[pair].appKey, id);
        return sandbox.gateway() + queryOf(params, signOf(params, pairs[pair].appSecret));
    };
    const std::string& key0 = pairs[0].appKey;
    const std::string& key1 = pairs[1].appKey;
    struct Case {
        std::string faults;  // posted after reset=1
        std::string shown;   // a line of GET /control while set
        std::string address;
        int status;         // 0: no answer within a second
        std::string type;   // how the content type starts
        std::string piece;  // in the body
        std::string code;   // the gateway's error code, "none" without one
    };
    const auto pictures = catalogueLines(sandbox, "picture");
    ASSERT_GE(pictures.size(), 2u);
    const std::string pictureHit = "picture_fault=503once&picture_match=" + pictures[0][1];
    // Posted with the second key first, yet expected back with the first key first: the control
    // path doesn't keep the posted order. The case with two unavailable items shows the same.
    const std::string keyErrors = "key_error=" + key1 + ":29," + key0 + ":25";
    const std::string keysShown = "key_error=" + key0 + ":25," + key1 + ":29";
    // Cases come in pairs where they can: one that the switch hits and one that it leaves alone,
    // such as the third key beside two faulty ones. An empty type or piece matches any answer, so
    // such rows rest on the status and the code.
    const Case cases[] = {
        {keyErrors, keysShown, gatewayCall(1, item), 200, "text/xml",
         "<msg>Invalid App Key</msg><sub_code>isv.appkey-not-exists</sub_code>", "29"},
        {keyErrors, keysShown, gatewayCall(0, item), 200, "text/xml",
         "<msg>Invalid Signature</msg><sub_code>", "25"},
        {keyErrors, keysShown, gatewayCall(2, item), 200, "text/xml", "<item_get_response>",
         "none"},
        {"clock_skew_seconds=-900", "clock_skew_seconds=-900", gatewayCall(0, item), 200,
         "text/xml", "<msg>Invalid Timestamp</msg><sub_code>isv.invalid-timestamp</sub_code>",
         "31"},
        // Within the time window a skewed clock still accepts the call.
        {"clock_skew_seconds=300", "clock_skew_seconds=300", gatewayCall(0, item), 200, "text/xml",
         "<item_get_response>", "none"},
        {"flaky_items=" + item, "flaky_items=" + item, gatewayCall(0, item), 0, "", "", "none"},
        {"unavailable_items=41000000002," + item, "unavailable_items=41000000001,41000000002",
         gatewayCall(0, item), 503, "text/html", "<h1>503 Service Temporarily Unavailable</h1>",
         "none"},
        {"unavailable_items=41000000002", "unavailable_items=41000000002", gatewayCall(0, item),
         200, "text/xml", "<item_get_response>", "none"},
        {"block_page_items=*", "block_page_items=*", gatewayCall(0, item), 200,
         "text/html; charset=utf-8", "<form id=\"login-form\"", "none"},
        {pictureHit, "picture_fault=503once", sandbox.base() + pictures[0][1].substr(1), 503,
         "text/html", "<h1>503 Service Temporarily Unavailable</h1>", "none"},
        {pictureHit, "picture_match=" + pictures[0][1], sandbox.base() + pictures[1][1].substr(1),
         200, "image/", "", "none"},
        // A slow line: the same answers, whole, with their own type.
        {"bandwidth_kbps=64", "bandwidth_kbps=64", gatewayCall(0, item), 200, "text/xml",
         "</item_get_response>", "none"},
        {"bandwidth_kbps=64", "bandwidth_kbps=64", sandbox.base() + pictures[1][1].substr(1), 200,
         "image/", "", "none"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sandbox.setFaults("reset=1&" + c.faults)) << c.faults;
        // Split at the first "=", leaving any later one in the value. The part before is the name
        // asked of the control path, the rest is what it must report.
        const std::size_t eq = c.shown.find('=');
        EXPECT_EQ(sandbox.controlValue(c.shown.substr(0, eq)), c.shown.substr(eq + 1)) << c.faults;
        // Where no answer is expected, one second keeps the test short; otherwise ten leave room
        // for the slow-line cases.
        const RawReply reply = getRaw(c.address, c.status == 0 ? 1 : 10);
        EXPECT_EQ(reply.status, c.status) << c.faults;
        EXPECT_EQ(reply.type.rfind(c.type, 0), 0u) << c.faults << ": " << reply.type;
        EXPECT_NE(reply.body.find(c.piece), std::string::npos) << c.faults << ": " << reply.body;
        EXPECT_EQ(errorCode(reply.body), c.code) << c.faults;

        ASSERT_TRUE(sandbox.setFaults("reset=1"));
        // The very same address, signature included, must answer once the switches are cleared,
        // which shows that the switch and not the call caused the failure.
        const RawReply after = getRaw(c.address, 10);
        EXPECT_EQ(after.status, 200) << c.faults;
        EXPECT_EQ(errorCode(after.body), "none") << c.faults << " after reset: " << after.body;
    }
}

// What a client's retry meets: the first calls fail, the same calls later answer, and
// setting the switch again starts the count anew.
TEST_F(SandboxTest, FirstCallsFailThenTheSameCallsAnswer) {
    ASSERT_FALSE(pairs.empty());
    const auto gatewayCall = [&](const std::string& id) {
        const Params params = itemCall(pairs[0].appKey, id);
        return sandbox.gateway() + queryOf(params, signOf(params, pairs[0].appSecret));
    };
    // Each address is signed once and then reused, so a retry repeats the earlier request exactly,
    // as the checks on failure counts need.
    const std::string first = gatewayCall("41000000001");
    const std::string second = gatewayCall("41000000002");
    const auto pictures = catalogueLines(sandbox, "picture");
    ASSERT_GE(pictures.size(), 2u);
    const std::string picture = sandbox.base() + pictures[0][1].substr(1);
    const std::string otherPicture = sandbox.base() + pictures[1][1].substr(1);
    struct Step {
        std::string address;
        int status;  // 0: no answer within a second
    };
    struct Case {
        std::string setup;   // posted with reset=1 before the switch
        std::string faults;  // the switch, posted once more at the end
        std::vector<Step> steps;
        std::string counter;  // on /control after the steps, unless empty
        std::string count;
    };
    // With flaky_times=2 an item fails twice and then answers; calls.item reaches 4 because failed
    // calls count too. Failures are tallied for each item apart: the second item still fails twice
    // after the first has recovered. Without flaky_times one failure is the rule, and answers.item
    // counts just the call that was answered. A picture that has failed once stays well, even
    // after another picture's failure.
    const Case cases[] = {
        {"flaky_times=2&stall_seconds=60",
         "flaky_items=41000000001",
         {{first, 0}, {first, 0}, {first, 200}, {first, 200}},
         "calls.item.41000000001",
         "4"},
        {"flaky_times=2",
         "unavailable_items=41000000001,41000000002",
         {{first, 503}, {first, 503}, {first, 200}, {second, 503}, {second, 503}, {second, 200}},
         "calls.item.41000000002",
         "3"},
        {"", "unavailable_items=*", {{first, 503}, {first, 200}}, "answers.item", "1"},
        {"",
         "picture_fault=503once",
         {{picture, 503}, {picture, 200}, {otherPicture, 503}, {otherPicture, 200}, {picture, 200}},
         "",
         ""},
    };
    for (const auto& c : cases) {
        // With an empty setup two "&" stand side by side, which the control path accepts. The
        // setup goes ahead of the switch so that its values are in place when the switch takes
        // effect.
        ASSERT_TRUE(sandbox.setFaults("reset=1&" + c.setup + "&" + c.faults)) << c.faults;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const RawReply reply = getRaw(step.address, step.status == 0 ? 1 : 10);
            EXPECT_EQ(reply.status, step.status) << c.faults << ", step " << i;
            if (step.status == 200) {
                EXPECT_EQ(errorCode(reply.body), "none") << c.faults << ", step " << i;
                EXPECT_FALSE(reply.body.empty()) << c.faults << ", step " << i;
            }
        }
        if (!c.counter.empty()) {
            EXPECT_EQ(sandbox.controlValue(c.counter), c.count) << c.faults;
        }
        // Posted without reset=1, so the values from the setup still hold and only the switch
        // itself is set anew.
        ASSERT_TRUE(sandbox.setFaults(c.faults));
        // In each case the first step is a failing one, so meeting that failure again proves that
        // the count has restarted.
        const Step& again = c.steps.front();
        EXPECT_EQ(getRaw(again.address, again.status == 0 ? 1 : 10).status, again.status)
            << c.faults << " set again";
    }
}

TEST_F(SandboxTest, BadSwitchValuesAreRefusedAndChangeNothing) {
    // A known good value goes in first, so that a refused post which still changed something would
    // show up below.
    ASSERT_TRUE(sandbox.setFaults("key_error=21380001:25"));
    for (const char* bad :
         {"key_error=21380001", "key_error=:25", "key_error=21380001:30",
          "key_error=21380002:29,21380001:7", "key_error=21380001:25x", "clock_skew_seconds=soon",
          "clock_skew_seconds=5s", "flaky_times=-1", "flaky_times=twice", "picture_fault=503"}) {
        EXPECT_FALSE(sandbox.setFaults(bad)) << bad;
    }
    // One of the refused lists began with a valid entry for 21380002. Its absence here shows that
    // a list is taken whole or not at all.
    EXPECT_EQ(sandbox.controlValue("key_error"), "21380001:25");
    // The skew and the failure count were never set successfully in this test, so these are their
    // starting values, 0 and 1.
    EXPECT_EQ(sandbox.controlValue("clock_skew_seconds"), "0");
    EXPECT_EQ(sandbox.controlValue("flaky_times"), "1");
    // An empty value is valid and clears the list, unlike an entry with an empty key, which was
    // refused above.
    ASSERT_TRUE(sandbox.setFaults("key_error="));
    EXPECT_EQ(sandbox.controlValue("key_error"), "");
}

// The network model: a connection the client keeps is one connection however many requests
// it carries, and only its first answer waits for the handshake's delay.
TEST_F(SandboxTest, ConnectionsAreCountedAndKeptWhileTheClientKeepsThem) {
    // Clears the counters as well, so that requests made before this point, such as those of the
    // fixture, don't enter the totals.
    ASSERT_TRUE(sandbox.setFaults("reset=1&reset_counts=1&connect_delay_ms=30"));
    const std::string base = sandbox.base();
    // The client takes scheme, host and port without a path, so the closing slash is cut off; the
    // path given to Get brings its own.
    httplib::Client kept(base.substr(0, base.size() - 1));
    kept.set_keep_alive(true);
    for (int i = 0; i < 3; ++i) {
        const auto result = kept.Get("/news.html");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
    }
    // Reading this value is itself a request, as was setting the delay, yet the total stays at 1
    // and the requests at 3: control traffic is left out of both.
    EXPECT_EQ(sandbox.controlValue("connections.total"), "1");
    EXPECT_EQ(sandbox.controlValue("requests.total"), "3");

    // Keep-alive isn't asked for here, so each Get opens a connection of its own. The two of them
    // on top of the kept one make 3.
    httplib::Client closing(base.substr(0, base.size() - 1));
    ASSERT_TRUE(closing.Get("/news.html"));
    ASSERT_TRUE(closing.Get("/news.html"));
    EXPECT_EQ(sandbox.controlValue("connections.total"), "3");
    ASSERT_TRUE(sandbox.setFaults("reset_counts=1"));
    EXPECT_EQ(sandbox.controlValue("connections.total"), "0");
}

TEST(SandboxHome, WritesAProgramFolderForThisInstance) {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    // The path below may be built only after the call, or it would hold the unfilled pattern.
    char pattern[] = "/tmp/quillmor-sandbox-home-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    {
        // Lives in an inner block so that the sandbox object is destroyed before the folder it was
        // given is removed.
        SandboxProcess sandbox({"--write-home", dir.string()});
        // Opens in binary so that line ends are compared exactly as stored. A file that can't be
        // opened reads as an empty string, which then fails the comparison.
        const auto read = [](const std::filesystem::path& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        // Compared as a whole: section name, order of the keys and the CR LF after each line all
        // have to fit, with the addresses of this very instance.
        EXPECT_EQ(read(dir / "options" / "endpoints.ini"),
                  "[ENDPOINTS]\r\ngateway=" + sandbox.gateway() + "\r\nitem_host=" +
                      sandbox.itemHost() + "\r\nmall_item_host=" + sandbox.mallItemHost() +
                      "\r\nvendor_base=" + sandbox.vendorBase() + "\r\n");
        EXPECT_EQ(read(dir / "options" / "app2.xml"),
                  SandboxProcess::get(sandbox.vendorBase() + "/app2.xml").body);

        // Every list line has four cells, and its address is an item page of this instance.
        const std::string list = read(dir / "sample-list.txt");
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            // getline removes the line feed and leaves the carriage return, which is required here
            // and then dropped so that it doesn't end up in the last cell.
            ASSERT_EQ(line.back(), '\r');
            line.pop_back();
            std::vector<std::string> cells;
            // Cuts at each "||": for "a||b" the first bar is at 1, giving "a", and the next search
            // starts at 3. When no bar is left, the oversized length makes substr take the rest,
            // and the loop ends after storing it, so an empty last cell still counts.
            for (std::size_t at = 0;;) {
                const std::size_t bar = line.find("||", at);
                cells.push_back(line.substr(at, bar - at));
                if (bar == std::string::npos) {
                    break;
                }
                at = bar + 2;
            }
            ASSERT_EQ(cells.size(), 4u) << line;
            // The fourth cell is the address as a user would open it, the second the item's id and
            // the first the start of the title. The bytes are compared without conversion, so list
            // and page must share an encoding.
            const SandboxReply page = SandboxProcess::get(cells[3]);
            EXPECT_NE(page.body.find("itemId:\"" + cells[1] + "\","), std::string::npos);
            EXPECT_NE(page.body.find("<title>" + cells[0]), std::string::npos);
            // The same id is asked for on the second host, whose address isn't in the list and is
            // therefore put together here.
            const SandboxReply mall = SandboxProcess::get("http://" + sandbox.mallItemHost() +
                                                          "/item.htm?id=" + cells[1]);
            EXPECT_NE(mall.body.find("itemId:\"" + cells[1] + "\","), std::string::npos);
        }
        const SandboxReply missing =
            SandboxProcess::get("http://" + sandbox.itemHost() + "/item.htm?id=41999999999");
        // A page for an unknown id must lack the marker altogether; otherwise the checks above
        // would prove little about the id.
        EXPECT_EQ(missing.body.find("itemId:"), std::string::npos);
    }
    // Runs after the block has closed, when the files have been read and the sandbox object is
    // gone.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quill::test
