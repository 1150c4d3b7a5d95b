#include "engine/item_fetch.h"

#include <gtest/gtest.h>

#include <set>

#include "common/gbk_text.h"
#include "common/text_between.h"
#include "support/item_context_fixture.h"
#include "support/scripted_http_server.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

const std::string kGood =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_get_response><item><title>t</title>"
    "</item></item_get_response>";
const std::string kRefused =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>7</code>"
    "<msg>App Call Limited</msg></error_response>";
const std::string kNoItem =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>15</code><msg>Remote "
    "service error</msg><sub_code>isv.item-not-exist:invalid-numIid</sub_code>"
    "</error_response>";

// A gateway that refuses the keys it is told to and answers the others.
class ItemFetch : public test::ItemContextFixture {
  protected:
    ItemFetch()
        : gateway_([this](const test::RecordedRequest& request) {
              const std::string key = textBetween(request.requestLine, "app_key=", "&");
              std::lock_guard lock(mutex_);
              keysAsked_ += key + " ";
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
    int count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = logText().find(text); at != std::string::npos;
             at = logText().find(text, at + 1)) {
            ++n;
        }
        return n;
    }

    std::mutex mutex_;
    std::set<std::string> refusedKeys_;
    std::string answer_ = kGood;
    std::string keysAsked_;
    test::ScriptedHttpServer gateway_;
    CredentialPool pool_;
    static constexpr const char* kNext = "正在尝试下一组App";
    static constexpr const char* kBusy = "淘宝接口忙";
};

TEST_F(ItemFetch, GoodAnswerNeedsOneAttempt) {
    EXPECT_EQ(fetchItem(context(), pool_, "1", 1ms), FetchOutcome::Answered);
    EXPECT_EQ(keysAsked(), "k1 ");
    EXPECT_EQ(logText(), "");
    EXPECT_EQ(pool_.currentIndex(), 1);
    EXPECT_EQ(xml_.textAt("item_get_response/item/title"), "t");
}

TEST_F(ItemFetch, RefusedCredentialMovesToTheNextAndIsRemembered) {
    refusedKeys_ = {"k1"};
    fetchItem(context(), pool_, "1", 1ms);
    EXPECT_EQ(keysAsked(), "k1 k2 ");
    EXPECT_EQ(count(kNext), 1);
    EXPECT_EQ(count(kBusy), 0);
    EXPECT_EQ(pool_.currentIndex(), 2);
}

TEST_F(ItemFetch, AttemptWithTheLastCredentialIsFollowedByTheBusyWait) {
    pool_.setCurrentIndex(2);
    refusedKeys_ = {"k2"};
    fetchItem(context(), pool_, "1", 1ms);
    EXPECT_EQ(keysAsked(), "k2 k3 ");
    EXPECT_EQ(count(kNext), 1);
    EXPECT_EQ(count(kBusy), 1);
    EXPECT_EQ(pool_.currentIndex(), 3);
    EXPECT_LT(logText().find(kNext), logText().find(kBusy));
}

TEST_F(ItemFetch, AllRefusedKeepsCyclingUntilStopped) {
    pool_.setCurrentIndex(3);
    refusedKeys_ = {"k1", "k2", "k3"};
    std::thread stopper([&] {
        while (count(kBusy) < 2) {
            std::this_thread::sleep_for(1ms);
        }
        gate_.stop();
    });
    fetchItem(context(), pool_, "1", 1ms);
    stopper.join();
    EXPECT_TRUE(keysAsked().starts_with("k3 k1 k2 k3 k1 k2 k3 ")) << keysAsked();
    EXPECT_EQ(pool_.currentIndex(), 3) << "a stopped fetch leaves the shared index alone";
}

TEST_F(ItemFetch, ItemThatDoesNotExistEndsAtOnce) {
    answer_ = kNoItem;
    EXPECT_EQ(fetchItem(context(), pool_, "1", 1ms), FetchOutcome::ItemRefused);
    EXPECT_EQ(keysAsked(), "k1 ");
    EXPECT_EQ(count(kNext), 0);
    EXPECT_NE(logText().find("Remote service error"), std::string::npos);
}

TEST_F(ItemFetch, NoAnswerCountsAsAnsweredWithEmptyFields) {
    endpoints_.gatewayAddress = "http://127.0.0.1:1/router/rest?";
    EXPECT_EQ(fetchItem(context(), pool_, "1", 1ms), FetchOutcome::Answered);
    EXPECT_EQ(xml_.textAt("@1/msg"), "");
    EXPECT_EQ(logText(), "");
}

TEST(ItemErrors, OnlyItemAndParameterErrorsAreFinal) {
    EXPECT_TRUE(isItemError("40", ""));
    EXPECT_TRUE(isItemError("41", ""));
    EXPECT_TRUE(isItemError("15", "isv.item-is-delete:invalid-numIid"));
    EXPECT_TRUE(isItemError("15", "isv.ITEM_NOT_FOUND"));
    EXPECT_FALSE(isItemError("7", ""));
    EXPECT_FALSE(isItemError("25", "isv.invalid-signature"));
}

}  // namespace
}  // namespace quill
