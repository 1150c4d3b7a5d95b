#include "engine/failing_start.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

// Which failed gateway calls every later item would meet alike.
TEST(FailingStart, TheConnectionsCausesAreSharedTheItemsAreNot) {
    const std::string proxy = "http://seller:***@127.0.0.1:8888";
    struct Case {
        const char* name;
        TransferOutcome outcome;
        bool shared;
    };
    TransferOutcome tls{TransferEnd::Broken, 0, "SSL connect error"};
    tls.secureChannelFailed = true;
    TransferOutcome proxyStatus{TransferEnd::Answered, 502, {}, proxy};
    proxyStatus.finalAddress = "http://127.0.0.1:1/router/rest?x=1";
    TransferOutcome tunnelledStatus = proxyStatus;
    tunnelledStatus.finalAddress = "https://127.0.0.1:1/router/rest?x=1";
    const Case cases[] = {
        {"proxy refused login", {TransferEnd::ProxyRefusedLogin, 407, {}, proxy}, true},
        {"proxy down", {TransferEnd::ProxyUnreachable, 0, "refused", proxy}, true},
        {"proxy cannot reach the gateway",
         {TransferEnd::ProxyCannotReachTarget, 0, {}, proxy},
         true},
        {"proxy silent", {TransferEnd::TimedOut, 0, "timeout", proxy}, true},
        {"gateway host unreachable", {TransferEnd::CannotConnect, 0, "refused"}, true},
        {"secure connection refused", tls, true},
        {"the HTTP proxy's error status", proxyStatus, true},
        // The item's own: the gateway answered for it, or one call went astray.
        {"gateway slow for this item", {TransferEnd::TimedOut, 0, "timeout"}, false},
        {"gateway's error status", {TransferEnd::Answered, 500, {}}, false},
        {"error status through a tunnel", tunnelledStatus, false},
        {"connection broken", {TransferEnd::Broken, 0, "recv failure"}, false},
    };
    for (const Case& c : cases) {
        const ItemFailure failure = gatewayTransferFailure(c.outcome, "gateway");
        EXPECT_EQ(failure.shared, c.shared) << c.name;
    }
}

TEST(FailingStart, StopsOnlyWhenTheFirstItemsAllFailForOneSharedCause) {
    const ItemFailure refused{FailureCause::ProxyRefusedLogin, "gateway", "proxy", true};
    const ItemFailure silent{FailureCause::TimedOut, "gateway", {}, true};
    const ItemFailure own{FailureCause::ItemNotFound, "gateway", "gone"};
    const ItemFailures copied;
    struct Case {
        const char* name;
        std::vector<ItemFailures> items;
        int stopsAt;  // 1-based item after which the cause is told; 0: never
    };
    const auto times = [](int n, const ItemFailures& failures) {
        return std::vector<ItemFailures>(static_cast<std::size_t>(n), failures);
    };
    const auto join = [](std::vector<ItemFailures> a, const std::vector<ItemFailures>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"ten refused", times(12, {refused}), 10},
        {"nine refused", times(9, {refused}), 0},
        {"a success first", join(times(1, copied), times(12, {refused})), 0},
        {"a success among them",
         join(join(times(5, {refused}), times(1, copied)), times(12, {refused})), 0},
        {"an item's own failure among them",
         join(join(times(5, {refused}), times(1, {own})), times(12, {refused})), 0},
        {"another shared cause counts anew", join(times(5, {refused}), times(12, {silent})), 15},
    };
    for (const Case& c : cases) {
        FailingStart watch;
        int stoppedAt = 0;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            if (const std::optional<ItemFailure> cause = watch.itemEnded(c.items[i])) {
                EXPECT_EQ(stoppedAt, 0) << c.name << ": told twice";
                stoppedAt = static_cast<int>(i) + 1;
                EXPECT_EQ(cause->cause, c.items[i].front().cause) << c.name;
            }
        }
        EXPECT_EQ(stoppedAt, c.stopsAt) << c.name;
    }
}

}  // namespace
}  // namespace quill
