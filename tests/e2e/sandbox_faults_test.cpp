// The sandbox marketplace's fault switches: each changes the answers it names until it is reset,
// and a bad value changes nothing.

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "support/catalogue_items.h"
#include "support/sandbox_calls.h"

namespace quill::test {
namespace {

// Posts one fault at a time to the sandbox's control path and compares the gateway's next answers
// with ones recorded while nothing was set. The table cases come first, then call_limit, which
// needs several calls in a row, and last a plain reset and two posts that must be refused.
TEST_F(SandboxTest, ControlPathFlipsGatewayFaults) {
    ASSERT_EQ(pairs.size(), 3u);
    // The faults are aimed at pairs[0]; pairs[1] and pairs[2] serve below as callers that must
    // stay unaffected, so the test stops unless there are exactly three.
    const auto& [key, secret] = pairs[0];
    const std::string item = "41000000001";
    const std::string other = "41000000002";
    // Both normal answers are the yardstick for the rest of the test, so they are fetched before a
    // fault is posted and must be 200.
    const SandboxReply normal = call(itemCall(key, item), secret);
    ASSERT_EQ(normal.status, 200);
    const SandboxReply otherNormal = call(itemCall(key, other), secret);
    ASSERT_EQ(otherNormal.status, 200);

    // Each switch changes the first key's call for the item and spares the call named beside it.
    struct Case {
        std::string faults;  // posted after reset=1
        int timeoutSeconds;  // for the changed call
        // Holds the checks for the reply to the changed call, since one fault shows in the status,
        // another in the body or its error code.
        std::function<void(const SandboxReply&)> changed;
        // Index into pairs. It is 0 where the same key asks for another item, and 1 for
        // refuse_key, where the same item is asked for with another key.
        std::size_t sparedPair;
        std::string sparedItem;  // empty: the switch spares no call
    };
    const Case cases[] = {
        {"error500_items=" + item, 10,
         [](const SandboxReply& reply) {
             EXPECT_EQ(reply.status, 500);
             EXPECT_NE(reply.body.find("<html>"), std::string::npos);
         },
         0, other},
        // A stalled id gets no answer at all; the others are not held up by it.
        {"stall_items=" + item, 1, [](const SandboxReply& reply) { EXPECT_EQ(reply.status, 0); }, 0,
         other},
        {"truncate_items=*", 10,
         [&](const SandboxReply& reply) {
             // The half is rounded down: a normal body of 1001 bytes must come back as its first
             // 500.
             EXPECT_EQ(reply.body, normal.body.substr(0, normal.body.size() / 2));
         },
         0, ""},
        {"refuse_key=" + key, 10,
         [](const SandboxReply& reply) { EXPECT_EQ(errorCode(reply.body), "11"); }, 1, item},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        // Having reset=1 in the same post clears the fault of the case before, so effects do not
        // add up from one case to the next.
        ASSERT_TRUE(sandbox.setFaults("reset=1&" + c.faults));
        c.changed(call(itemCall(key, item), secret, c.timeoutSeconds));
        if (!c.sparedItem.empty()) {
            const SandboxCredential& spared = pairs[c.sparedPair];
            const SandboxReply reply =
                call(itemCall(spared.appKey, c.sparedItem), spared.appSecret);
            EXPECT_EQ(reply.status, 200);
            // For refuse_key the second key's answer is held against the body recorded with the
            // first key, so an item's answer must not depend on which key asks.
            EXPECT_EQ(reply.body, (c.sparedItem == item ? normal : otherNormal).body);
        }
    }

    // With a limit of 2 the first two calls get the item and the third gets error 7. The limit is
    // counted by key, so pairs[2] is still answered after the first key has run out.
    ASSERT_TRUE(sandbox.setFaults("reset=1&call_limit=2"));
    EXPECT_EQ(call(itemCall(key, item), secret).body, normal.body);
    EXPECT_EQ(call(itemCall(key, item), secret).body, normal.body);
    EXPECT_EQ(errorCode(call(itemCall(key, item), secret).body), "7");
    EXPECT_EQ(call(itemCall(pairs[2].appKey, item), pairs[2].appSecret).body, normal.body);
    // The refused call counts as well, which makes 3 and not 2. The key's calls from the table
    // above are not in this figure, so reset=1 has to clear the count too.
    EXPECT_EQ(sandbox.controlValue("calls." + key), "3");
    EXPECT_EQ(sandbox.controlValue("answers.error.7"), "1");

    ASSERT_TRUE(sandbox.setFaults("reset=1"));
    EXPECT_EQ(call(itemCall(key, item), secret).body, normal.body);
    // An unknown switch name and an unknown value for a known switch are both reported by a false
    // return.
    EXPECT_FALSE(sandbox.setFaults("no_such_switch=1"));
    EXPECT_FALSE(sandbox.setFaults("picture_fault=sometimes"));
}

// Covers switches for the vendor list and the pictures. Status and body are checked apart, because
// a fault can leave the status at 200 and take away the body.
TEST_F(SandboxTest, ControlPathFlipsVendorAndPictureFaults) {
    const std::string app2 = sandbox.vendorBase() + "/app2.xml";
    EXPECT_EQ(SandboxProcess::get(app2).body,
              SandboxProcess::get(sandbox.vendorBase() + "app2.xml").body);
    ASSERT_TRUE(sandbox.setFaults("vendor_empty=1"));
    const SandboxReply emptyList = SandboxProcess::get(app2);
    EXPECT_EQ(emptyList.status, 200);
    EXPECT_TRUE(emptyList.body.empty());

    const auto pictures = catalogueLines(sandbox, "picture");
    ASSERT_GE(pictures.size(), 2u);
    // The first character of the listed path is dropped before it is joined to the base, which
    // already ends in a slash. picture_match further down gets the path whole.
    const std::string hit = sandbox.base() + pictures[0][1].substr(1);
    const std::string spared = sandbox.base() + pictures[1][1].substr(1);
    for (const auto& [fault, status, emptyBody] :
         {std::tuple{"404", 404, false}, std::tuple{"empty", 200, true}}) {
        // The explicit std::string is needed because two C strings cannot be joined with a plus
        // sign.
        ASSERT_TRUE(sandbox.setFaults(std::string("reset=1&picture_fault=") + fault +
                                      "&picture_match=" + pictures[0][1]));
        const SandboxReply reply = SandboxProcess::get(hit);
        EXPECT_EQ(reply.status, status) << fault;
        EXPECT_EQ(reply.body.empty(), emptyBody) << fault;
        EXPECT_EQ(SandboxProcess::get(spared).status, 200) << fault;
    }
    // A reset cut half-way is no complete answer.
    ASSERT_TRUE(sandbox.setFaults("reset=1&picture_fault=reset"));
    // This post names no picture_match, and reset=1 clears the one from the loop, so the picture
    // that was spared there is now hit. Status 0 stands for no complete answer.
    EXPECT_EQ(SandboxProcess::get(spared).status, 0);
    ASSERT_TRUE(sandbox.setFaults("reset=1"));
    EXPECT_EQ(SandboxProcess::get(spared).status, 200);
}

// For each case the switch is posted, read back from the control path and tried on one address.
// Then it is reset and the same address is asked again, so a difference between the two answers
// comes from the switch and not from the request.
TEST_F(SandboxTest, EachSwitchChangesTheRawAnswerUntilReset) {
    ASSERT_EQ(pairs.size(), 3u);
    const std::string item = "41000000001";
    // Gives the full signed address instead of making the call, so that a case can store gateway
    // and picture addresses in the same field and ask for either twice.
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
    // Posted with the second key first but expected back with the first key first: the control
    // path does not echo the order of the post. The two item ids of unavailable_items below are
    // swapped in the same way.
    const std::string keyErrors = "key_error=" + key1 + ":29," + key0 + ":25";
    const std::string keysShown = "key_error=" + key0 + ":25," + key1 + ":29";
    // The first three cases post the same key errors and ask with a different key each time:
    // pairs[1] gets 29, pairs[0] gets 25, and pairs[2], which is not listed, gets the item. For
    // the clock, 900 seconds off is refused with 31 while 300 seconds off is accepted.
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
        // Splits at the first equals sign: "clock_skew_seconds=300" is looked up as
        // clock_skew_seconds and must read 300.
        const std::size_t eq = c.shown.find('=');
        EXPECT_EQ(sandbox.controlValue(c.shown.substr(0, eq)), c.shown.substr(eq + 1)) << c.faults;
        // A call that is expected to go unanswered waits one second instead of ten, which keeps
        // the test short.
        const RawReply reply = getRaw(c.address, c.status == 0 ? 1 : 10);
        EXPECT_EQ(reply.status, c.status) << c.faults;
        // A match at position 0 means the type starts with the expected text, so "image/" accepts
        // any picture format and "text/xml" may be followed by a charset.
        EXPECT_EQ(reply.type.rfind(c.type, 0), 0u) << c.faults << ": " << reply.type;
        // For the slow gateway call the piece is the closing tag, which shows that the answer
        // arrived to its end.
        EXPECT_NE(reply.body.find(c.piece), std::string::npos) << c.faults << ": " << reply.body;
        EXPECT_EQ(errorCode(reply.body), c.code) << c.faults;

        ASSERT_TRUE(sandbox.setFaults("reset=1"));
        // Ten seconds even where the faulted call had one, since an answer is now expected.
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
    const std::string first = gatewayCall("41000000001");
    // A second item and a second picture are needed to show that failures are counted for each
    // address's own item or picture and not for the switch as a whole.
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
    // In the first case a stall of 60 seconds far outlasts the one-second wait, so the first two
    // calls end with status 0, yet they count: four calls give calls.item 4. In the second, each
    // item fails twice on its own count. In the third, a 503 and an item leave answers.item at 1,
    // so the 503 is not counted there. In the last, the first picture still answers after the
    // other has had its failure.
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
            // Read before the switch is set again, because the extra call below would raise the
            // count.
            EXPECT_EQ(sandbox.controlValue(c.counter), c.count) << c.faults;
        }
        // Posted without reset=1 and without the setup, so only the switch itself is set again.
        // The first step must then fail as it did at the start, although the same address has
        // answered since.
        ASSERT_TRUE(sandbox.setFaults(c.faults));
        const Step& again = c.steps.front();
        EXPECT_EQ(getRaw(again.address, again.status == 0 ? 1 : 10).status, again.status)
            << c.faults << " set again";
    }
}

// Sets one good value, posts a row of bad ones without a reset in between, and then reads the
// switches back. A bad value that was taken over, even in part, would show in the readings.
TEST_F(SandboxTest, BadSwitchValuesAreRefusedAndChangeNothing) {
    ASSERT_TRUE(sandbox.setFaults("key_error=21380001:25"));
    // The list with 21380002:29 in front has a good first entry and a refused second one; the
    // whole value has to be dropped, not just its bad part. "25x" and "5s" begin with a number, so
    // reading the digits and ignoring the rest is not enough.
    for (const char* bad :
         {"key_error=21380001", "key_error=:25", "key_error=21380001:30",
          "key_error=21380002:29,21380001:7", "key_error=21380001:25x", "clock_skew_seconds=soon",
          "clock_skew_seconds=5s", "flaky_times=-1", "flaky_times=twice", "picture_fault=503"}) {
        EXPECT_FALSE(sandbox.setFaults(bad)) << bad;
    }
    EXPECT_EQ(sandbox.controlValue("key_error"), "21380001:25");
    // Not set to a good value in this test, so this and flaky_times below must still read what
    // they start with: 0 and 1.
    EXPECT_EQ(sandbox.controlValue("clock_skew_seconds"), "0");
    EXPECT_EQ(sandbox.controlValue("flaky_times"), "1");
    // Nothing after the equals sign is a valid value here and empties the list, unlike the entries
    // without a key or a code above.
    ASSERT_TRUE(sandbox.setFaults("key_error="));
    EXPECT_EQ(sandbox.controlValue("key_error"), "");
}

}  // namespace
}  // namespace quill::test
