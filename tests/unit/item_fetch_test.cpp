/*
 * Runs fetchItem against a scripted HTTP server and checks which credentials it calls with, what
 * it logs and how an item ends: std::nullopt for success, else a failure with its cause. The
 * server's handler notes the key of each request, so the order of calls can be read as one string
 * such as "k1 k2 ". The tests choose the answers through the fixture's members before they start a
 * fetch. The tests at the end check the functions that sort gateway errors into classes and the
 * parsing of the credential list.
 */
#include "engine/item_fetch.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "common/gbk_text.h"
#include "common/text_between.h"
#include "support/item_context_fixture.h"
#include "support/scripted_http_server.h"
#include "web/web_limits.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

const std::string kGood =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_get_response><item><title>t</title>"
    "</item></item_get_response>";
// Code 7 is classed as a call limit, so this answer sends the fetch on to another key and leaves
// the refused one usable.
const std::string kRefused =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>7</code>"
    "<msg>App Call Limited</msg></error_response>";
// The sub code makes this answer final; code 15 alone does not, as the service errors further down
// show.
const std::string kNoItem =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>15</code><msg>Remote "
    "service error</msg><sub_code>isv.item-not-exist:invalid-numIid</sub_code>"
    "</error_response>";

// The sub code is the same for each answer built here, so the tests that use it depend on the code
// alone.
std::string errorAnswer(const std::string& code, const std::string& msg) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>" + code +
           "</code><msg>" + msg + "</msg><sub_code>isv.x</sub_code></error_response>";
}

// A gateway that refuses the keys it is told to and answers the others; the first answers
// can be scripted.
class ItemFetch : public test::ItemContextFixture {
  protected:
    ItemFetch()
        : gateway_([this](const test::RecordedRequest& request) {
              const std::string key = textBetween(request.requestLine, "app_key=", "&");
              std::lock_guard lock(mutex_);
              // The key is noted before a reply is chosen, so calls that end in a scripted fault
              // are counted too.
              keysAsked_ += key + " ";
              // Scripted replies come first and are used up one by one. After them an entry in
              // keyAnswers_ wins over refusedKeys_, and answer_ serves the keys that neither
              // names.
              if (!firstReplies_.empty()) {
                  test::ServerReply reply = firstReplies_.front();
                  firstReplies_.erase(firstReplies_.begin());
                  return reply;
              }
              if (const auto refusal = keyAnswers_.find(key); refusal != keyAnswers_.end()) {
                  return test::httpAnswer(200, refusal->second);
              }
              if (refusedKeys_.count(key)) {
                  return test::httpAnswer(200, kRefused);
              }
              return test::httpAnswer(200, answer_);
          }),
          pool_({{"k1", "s1"}, {"k2", "s2"}, {"k3", "s3"}}) {
        endpoints_.gatewayAddress = gateway_.address("/router/rest?");
    }

    std::string keysAsked() {
        std::lock_guard lock(mutex_);
        return keysAsked_;
    }
    // Asks logText() again at each step, so it can count while a fetch is still logging, as the
    // stopper thread below does.
    int count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = logText().find(text); at != std::string::npos;
             at = logText().find(text, at + 1)) {
            ++n;
        }
        return n;
    }

    // Guards what the handler reads and writes. Tests that set these members without it do so only
    // while no fetch is running; a change during a fetch needs the lock.
    std::mutex mutex_;
    std::vector<test::ServerReply> firstReplies_;
    std::map<std::string, std::string> keyAnswers_;
    std::set<std::string> refusedKeys_;
    std::string answer_ = kGood;
    std::string keysAsked_;
    // Has to stay below the members its handler uses, so that they are constructed before the
    // server and destroyed after it.
    test::ScriptedHttpServer gateway_;
    CredentialPool pool_;
    // Parts of two log lines: kNext marks the move to another key, kBusy the wait that goes with
    // the end of a round.
    static constexpr const char* kNext = "正在尝试下一组App";
    static constexpr const char* kBusy = "淘宝接口忙";
};

TEST_F(ItemFetch, GoodAnswerNeedsOneAttempt) {
    EXPECT_EQ(fetchItem(context(), pool_, "1", 1ms), std::nullopt);
    EXPECT_EQ(keysAsked(), "k1 ");
    EXPECT_EQ(logText(), "");
    // Positions in the pool count from 1, so this is k1.
    EXPECT_EQ(pool_.currentIndex(), 1);
    EXPECT_EQ(xml_.textAt("item_get_response/item/title"), "t");
}

TEST_F(ItemFetch, RefusedCredentialMovesToTheNextAndIsRemembered) {
    refusedKeys_ = {"k1"};
    fetchItem(context(), pool_, "1", 1ms);
    EXPECT_EQ(keysAsked(), "k1 k2 ");
    EXPECT_EQ(count(kNext), 1);
    EXPECT_EQ(count(kBusy), 0);
    // The pool keeps the position of the key that answered, so a later fetch starts with k2 and
    // does not meet the refusal of k1 again.
    EXPECT_EQ(pool_.currentIndex(), 2);
}

TEST_F(ItemFetch, AttemptWithTheLastCredentialIsFollowedByTheBusyWait) {
    pool_.setCurrentIndex(2);
    refusedKeys_ = {"k2"};
    fetchItem(context(), pool_, "1", 1ms);
    EXPECT_EQ(keysAsked(), "k2 k3 ");
    EXPECT_EQ(count(kNext), 1);
    // k3 is answered and the busy line is still logged: here it goes with the attempt on the last
    // key, not with a refusal of that key.
    EXPECT_EQ(count(kBusy), 1);
    EXPECT_EQ(pool_.currentIndex(), 3);
    EXPECT_LT(logText().find(kNext), logText().find(kBusy));
}

TEST_F(ItemFetch, AllRefusedKeepsCyclingUntilStopped) {
    pool_.setCurrentIndex(3);
    refusedKeys_ = {"k1", "k2", "k3"};
    // With every key refused and no patience set by this test, the fetch is ended from outside:
    // this thread waits for the second busy line and then stops the gate.
    std::thread stopper([&] {
        while (count(kBusy) < 2) {
            std::this_thread::sleep_for(1ms);
        }
        gate_.stop();
    });
    fetchItem(context(), pool_, "1", 1ms);
    // Joined before the checks, because destroying a thread that is still joinable ends the whole
    // program.
    stopper.join();
    // Only the start is compared, since more calls may be made before the stop takes effect. The
    // round starts at k3 and wraps to k1.
    EXPECT_TRUE(keysAsked().starts_with("k3 k1 k2 k3 k1 k2 k3 ")) << keysAsked();
    EXPECT_EQ(pool_.currentIndex(), 3) << "a stopped fetch leaves the shared index alone";
}

TEST_F(ItemFetch, ItemThatDoesNotExistEndsAtOnce) {
    answer_ = kNoItem;
    const auto failure = fetchItem(context(), pool_, "1", 1ms);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->cause, FailureCause::ItemNotFound);
    EXPECT_EQ(keysAsked(), "k1 ");
    EXPECT_EQ(count(kNext), 0);
    EXPECT_NE(logText().find("Remote service error"), std::string::npos);
}

// Faults of the transfer: those that may clear are tried again (three calls in all), answers
// that say no are not; none of them moves to another key.
TEST_F(ItemFetch, TransferFaultsFailTheItemAfterTheirRetries) {
    struct Case {
        const char* name;
        std::vector<test::ServerReply> replies;
        FailureCause cause;
        const char* detail;
        const char* keysAsked;
    };
    const std::string html = "<html><body>login</body></html>";
    // Where only one reply is scripted, a second call would get kGood and the fetch would succeed,
    // so the expected failure itself proves that there was no retry. For the 5xx case the detail
    // is "500", the status of the last of the three calls.
    const Case cases[] = {
        {"5xx every time",
         {test::httpAnswer(503, "busy"), test::httpAnswer(502, "x"), test::httpAnswer(500, "y")},
         FailureCause::HttpStatus,
         "500",
         "k1 k1 k1 "},
        {"4xx at once", {test::httpAnswer(404, "gone")}, FailureCause::HttpStatus, "404", "k1 "},
        {"block page", {test::httpAnswer(200, html)}, FailureCause::NotGatewayXml, "", "k1 "},
        {"cut-off XML",
         {test::httpAnswer(200, kGood.substr(0, kGood.size() / 2))},
         FailureCause::NotGatewayXml,
         "",
         "k1 "},
        {"empty body", {test::httpAnswer(200, "")}, FailureCause::NoAnswer, "", "k1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The lock must be released before fetchItem runs: the handler takes the same mutex,
            // and the call would otherwise wait for an answer that cannot come.
            std::lock_guard lock(mutex_);
            firstReplies_ = c.replies;
            keysAsked_.clear();
        }
        ItemContext ctx = context();
        // Short waits between the three calls keep the test quick.
        ctx.retryWaits = {1ms, 1ms};
        const auto failure = fetchItem(ctx, pool_, "1", 1ms);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->cause, c.cause);
        EXPECT_EQ(failure->detail, c.detail);
        EXPECT_EQ(keysAsked(), c.keysAsked);
        EXPECT_EQ(pool_.currentIndex(), 1);
    }
}

TEST_F(ItemFetch, FaultThatClearsOnRetryGivesTheAnswer) {
    // The first call gets a 503, the second no answer at all, and the third finds the script empty
    // and gets kGood.
    firstReplies_ = {test::httpAnswer(503, "busy"), test::silence()};
    ItemContext ctx = context();
    ctx.retryWaits = {1ms, 1ms};
    // Only the timeout ends the silent call, so it is lowered for this scope; the object has to
    // live until fetchItem returns.
    ScopedWebLimits limits(WebLimits{.httpFetchTimeout = 300ms});
    EXPECT_EQ(fetchItem(ctx, pool_, "1", 1ms), std::nullopt);
    EXPECT_EQ(keysAsked(), "k1 k1 k1 ");
    EXPECT_EQ(xml_.textAt("item_get_response/item/title"), "t");
}

TEST_F(ItemFetch, UnreachableGatewaySaysCannotConnect) {
    // Relies on nothing listening on port 1 of this machine.
    endpoints_.gatewayAddress = "http://127.0.0.1:1/router/rest?";
    ItemContext ctx = context();
    ctx.retryWaits = {1ms, 1ms};
    const auto failure = fetchItem(ctx, pool_, "1", 1ms);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->cause, FailureCause::CannotConnect);
    EXPECT_EQ(logText(), "");
}

// A key refused for good is marked, named by its position and passed over by every later
// fetch; with none left every item fails at once, said once per run.
TEST_F(ItemFetch, KeyRefusedForGoodIsPassedOverFromThenOn) {
    keyAnswers_["k1"] = errorAnswer("25", "Invalid signature");
    // One RunNotices shared by all four fetches makes them one run; it has to outlive ctx, which
    // holds a pointer to it.
    RunNotices notices;
    ItemContext ctx = context();
    ctx.notices = &notices;
    EXPECT_EQ(fetchItem(ctx, pool_, "1", 1ms), std::nullopt);
    EXPECT_EQ(fetchItem(ctx, pool_, "2", 1ms), std::nullopt);
    // Item 1 asks k1 and then k2; item 2 starts at k2, since k1 is marked by then.
    EXPECT_EQ(keysAsked(), "k1 k2 k2 ");
    EXPECT_EQ(count("第1组App参数无法使用"), 1);
    EXPECT_EQ(logText().find("s1"), std::string::npos) << "a secret in the log";
    EXPECT_FALSE(pool_.usable(1));

    keyAnswers_["k2"] = errorAnswer("29", "Invalid app key");
    keyAnswers_["k3"] = errorAnswer("11", "Insufficient isv permissions");
    for (const char* id : {"3", "4"}) {
        const auto failure = fetchItem(ctx, pool_, id, 1ms);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->cause, FailureCause::NoUsableCredential);
    }
    // Item 3 adds "k2 k3 " and uses up the pool; item 4 adds nothing, because no usable key is
    // left to call with.
    EXPECT_EQ(keysAsked(), "k1 k2 k2 k2 k3 ");
    EXPECT_EQ(count("没有可用的App参数了"), 1);
    EXPECT_EQ(count(kBusy), 0);
}

TEST_F(ItemFetch, RefusedTimestampSaysTheClockIsOff) {
    answer_ = errorAnswer("31", "Invalid timestamp");
    const auto failure = fetchItem(context(), pool_, "1", 1ms);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->cause, FailureCause::ClockOff);
    EXPECT_EQ(keysAsked(), "k1 ");
    // A wrong clock is not the key's fault, so k1 stays usable and no other key is tried.
    EXPECT_TRUE(pool_.usable(1));
}

TEST_F(ItemFetch, NoCredentialsFailsWithoutACall) {
    CredentialPool none;
    const auto failure = fetchItem(context(), none, "1", 1ms);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->cause, FailureCause::NoUsableCredential);
    EXPECT_EQ(keysAsked(), "");
}

// Error answers of no known class may clear a moment later: tried twice more on the same key,
// then the item fails with the gateway's own words. None waits or moves round the keys.
TEST_F(ItemFetch, ServiceErrorsAreTriedTwiceMoreThenFailTheItem) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;  // the first ones; kGood after them
        std::optional<FailureCause> cause;
        const char* keysAsked;
    };
    const std::string serviceError =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>15</code><msg>Remote "
        "service error</msg><sub_code>isv.item-get-service-error:ITEM_SERVICE_ERROR</sub_code>"
        "</error_response>";
    const std::string unavailable = errorAnswer("10", "Service Currently Unavailable");
    // In the last case the two errors are followed by answer_, so the third call succeeds and no
    // cause is expected.
    const Case cases[] = {
        {"a service error every time",
         {serviceError, serviceError, serviceError},
         FailureCause::GatewayError,
         "k1 k1 k1 "},
        {"service unavailable every time",
         {unavailable, unavailable, unavailable},
         FailureCause::GatewayError,
         "k1 k1 k1 "},
        {"a service error that clears", {serviceError, serviceError}, std::nullopt, "k1 k1 k1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex_);
            firstReplies_.clear();
            for (const std::string& answer : c.answers) {
                firstReplies_.push_back(test::httpAnswer(200, answer));
            }
            keysAsked_.clear();
        }
        ItemContext ctx = context();
        ctx.retryWaits = {1ms, 1ms};
        const auto failure = fetchItem(ctx, pool_, "1", 1ms);
        // Turns the failure into an optional cause, so that success and failure are compared in
        // one check.
        EXPECT_EQ(failure ? std::optional(failure->cause) : std::nullopt, c.cause);
        EXPECT_EQ(keysAsked(), c.keysAsked);
        EXPECT_EQ(count(kBusy), 0);
        EXPECT_EQ(count(kNext), 0);
        if (failure) {
            // The prefix fits both codes used here, "code=15" and "code=10".
            EXPECT_TRUE(failure->detail.starts_with("code=1")) << failure->detail;
        }
    }
}

// The call limit waits round the keys, but not for ever: once no call of the run has been
// answered for its patience, the item ends with CallLimitSpent (the run then stops).
TEST_F(ItemFetch, TheCallLimitWaitHasAnEnd) {
    refusedKeys_ = {"k1", "k2", "k3"};
    RunNotices notices;
    // Long enough that a loaded machine still meets the first round's wait inside it.
    notices.callLimitPatience = 500ms;
    // Marks this moment as the last answered call, so that the patience is measured from here.
    notices.answered();
    ItemContext ctx = context();
    ctx.notices = &notices;
    const auto failure = fetchItem(ctx, pool_, "1", 5ms);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->cause, FailureCause::CallLimitSpent);
    // How many rounds fit into the patience depends on the machine, so only the first wait is
    // certain.
    EXPECT_GE(count(kBusy), 1);
    // An answered call of any item starts the patience again.
    const std::int64_t before = notices.lastAnsweredMs;
    refusedKeys_.clear();
    EXPECT_EQ(fetchItem(ctx, pool_, "2", 5ms), std::nullopt);
    EXPECT_GE(notices.lastAnsweredMs.load(), before);
}

TEST(GatewayRefusals, EachErrorAnswerHasItsClass) {
    struct Case {
        const char* code;
        const char* subCode;
        GatewayRefusal refusal;
    };
    // Code 15 is decided by its sub code and appears here in three classes: ItemGone, CallLimit
    // and Other. Codes 40, 31, 8 and 4 are classed without a sub code, and an answer with neither
    // falls to Other.
    const Case cases[] = {
        {"40", "", GatewayRefusal::ItemGone},
        {"15", "isv.item-not-exist:invalid-numIid", GatewayRefusal::ItemGone},
        {"31", "", GatewayRefusal::ClockOff},
        {"25", "isv.invalid-signature", GatewayRefusal::KeyRefused},
        {"7", "accesscontrol.limited-by-app-access-count", GatewayRefusal::CallLimit},
        {"8", "", GatewayRefusal::CallLimit},
        {"4", "", GatewayRefusal::CallLimit},
        {"15", "accesscontrol.limited-by-api-access-count", GatewayRefusal::CallLimit},
        {"15", "isv.item-get-service-error:ITEM_SERVICE_ERROR", GatewayRefusal::Other},
        {"15", "isp.top-remote-connection-timeout", GatewayRefusal::Other},
        {"10", "", GatewayRefusal::Other},
        {"21", "", GatewayRefusal::Other},
        {"", "", GatewayRefusal::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyGatewayError(c.code, c.subCode), c.refusal) << c.code << " " << c.subCode;
    }
}

TEST(ItemErrors, OnlyItemAndParameterErrorsAreFinal) {
    EXPECT_TRUE(isItemError("40", ""));
    EXPECT_TRUE(isItemError("41", ""));
    EXPECT_TRUE(isItemError("15", "isv.item-is-delete:invalid-numIid"));
    // The sub code counts in this spelling too, in capitals and with underscores.
    EXPECT_TRUE(isItemError("15", "isv.ITEM_NOT_FOUND"));
    EXPECT_FALSE(isItemError("7", ""));
    EXPECT_FALSE(isItemError("25", "isv.invalid-signature"));
}

TEST(KeyErrors, PermissionSignatureAndKeyRefusalsOnly) {
    // A key refused with one of these codes is passed over by later fetches, so errors of the item
    // (40, 41), the clock (31) or the call limit (7) must stay out of this list.
    for (const char* code : {"11", "12", "13", "24", "25", "28", "29"}) {
        EXPECT_TRUE(isKeyError(code)) << code;
    }
    for (const char* code : {"7", "10", "15", "31", "40", "41", ""}) {
        EXPECT_FALSE(isKeyError(code)) << code;
    }
}

TEST(CredentialList, EntriesWithoutKeyOrSecretAreLeftOutAndCounted) {
    // "b" has no secret and the third entry's key is only a space, which counts as missing. That
    // makes two incomplete entries, and "a" and "c" remain in their order.
    const CredentialList list = parseCredentialList(
        "<apps><app appkey=\"a\" appsecret=\"x\"/><app appkey=\"b\"/>"
        "<app appkey=\" \" appsecret=\"y\"/><app appkey=\"c\" appsecret=\"z\"/></apps>");
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].appKey, "a");
    EXPECT_EQ(list.entries[1].appKey, "c");
    EXPECT_EQ(list.incomplete, 2);
}

}  // namespace
}  // namespace quill
