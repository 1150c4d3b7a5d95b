// The sandbox marketplace's gateway: every later end-to-end test trusts it, so it must answer
// a signed call with the item and refuse what the real one refuses.

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/catalogue_items.h"
#include "support/sandbox_calls.h"

namespace quill::test {
namespace {

// Looks for fixed pieces of text in the raw answer instead of parsing it. A parser would undo the
// escaping, and the escaped form, CDATA sections and line ends are what this test is about.
TEST_F(SandboxTest, SignedCallGetsTheItemWithItsAwkwardFields) {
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
        // A match at position 0 ties the item to the very start: nothing, not even a line break,
        // may stand between the XML declaration, the response element and the item.
        EXPECT_EQ(reply.body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_get_response>"
                                   "<item>",
                                   0),
                  0u)
            << id;
        // The closing tags show that the answer was not cut short.
        EXPECT_NE(reply.body.find("</item></item_get_response>"), std::string::npos) << id;
        for (const auto& piece : pieces) {
            EXPECT_NE(reply.body.find(piece), std::string::npos) << id << " lacks " << piece;
        }
    }

    // Only the fields asked for come back.
    Params narrow = itemCall(pairs[1].appKey, "41000000001");
    // Changed before call gets the parameters, so the signature covers the narrowed list and the
    // call is not refused.
    narrow["fields"] = "title,price";
    const SandboxReply reply = call(narrow, pairs[1].appSecret);
    EXPECT_NE(reply.body.find("<price>"), std::string::npos);
    EXPECT_EQ(reply.body.find("<desc>"), std::string::npos);
}

// Each case spoils one thing in an otherwise good call and names the error code it must lead to.
// The cases differ in whether the change comes before or after signing, which decides what the
// gateway can object to.
TEST_F(SandboxTest, RefusedCallsAnswerWithCodeAndMessage) {
    ASSERT_FALSE(pairs.empty());
    const std::string key = pairs[0].appKey;
    const std::string secret = pairs[0].appSecret;
    struct Case {
        const char* what;
        // A function and not a finished string, so the query is built when its turn comes and time
        // stamps are reckoned from that moment.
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
             // Eleven minutes, or 660 seconds, in the past. It is set before signing, so the
             // signature fits and the time alone is at fault. The next case goes equally far
             // ahead, as the window is closed on both sides.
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
             // Removed before signing; otherwise the signature would no longer fit and the code
             // could be 25 instead of 40.
             p.erase("num_iid");
             return signedWith(p, secret);
         },
         "40"},
        {"unknown key", [&] { return signedWith(itemCall("99999999", "41000000001"), secret); },
         "29"},
        {"value changed after signing",
         [&] {
             Params p = itemCall(key, "41000000001");
             // Signed while the parameters still name the first item and sent with the second, so
             // the gateway has to work out the signature from what it receives.
             const std::string sign = signOf(p, secret);
             p["num_iid"] = "41000000002";
             return queryOf(p, sign);
         },
         "25"},
        {"unknown num_iid", [&] { return signedWith(itemCall(key, "41999999999"), secret); }, "41"},
    };
    for (const auto& c : cases) {
        const SandboxReply reply = SandboxProcess::get(sandbox.gateway() + c.query());
        // A refusal is still a 200 at the HTTP level; the error is told in the body alone.
        EXPECT_EQ(reply.status, 200) << c.what;
        EXPECT_EQ(errorCode(reply.body), c.code) << c.what << ": " << reply.body;
    }
    const SandboxReply missing = call(itemCall(key, "41999999999"), secret);
    EXPECT_NE(missing.body.find("<sub_code>isv.item-not-exist"), std::string::npos);
}

}  // namespace
}  // namespace quill::test
