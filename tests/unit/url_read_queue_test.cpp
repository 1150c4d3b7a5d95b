/*
 * Runs UrlReadQueue against local servers: addresses are added, downloads run side by side up to a
 * limit, and take waits for the one asked for and hands over its bytes and outcome. The servers
 * count, delay or withhold answers, so the checks rest on which requests really arrived. The
 * ConnectionCache is made before the queue that uses it, and so outlives it.
 */
#include "web/url_read_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/scripted_http_server.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using test::httpAnswer;
using test::RecordedRequest;
using test::ScriptedHttpServer;

// The first function tells whether downloads may start now, the second waits until they may; both
// say yes, so nothing is held.
UrlReadStart alwaysOpen() {
    return {[] { return true; }, [] { return true; }};
}

// Holds the first `group` requests until all of them have arrived, so that a client running
// them one after another shows as a group that never formed; counts the most ever inside.
class GroupingServer {
  public:
    explicit GroupingServer(int group)
        : group_(group),
          server_([this](const RecordedRequest& request) { return answer(request); }) {}

    std::string address(std::string_view path) const { return server_.address(path); }
    bool groupFormed() const { return formed_; }
    int mostAtOnce() const { return most_; }
    const ScriptedHttpServer& server() const { return server_; }

  private:
    test::ServerReply answer(const RecordedRequest& request) {
        {
            std::unique_lock lock(mutex_);
            ++arrived_;
            ++inside_;
            most_ = std::max(most_.load(), inside_);
            if (arrived_ <= group_) {
                changed_.notify_all();
                // Waiting gives up the lock, so the other handlers can get in and complete the
                // group. After 10 s without them the result is false, and a client that works one
                // by one fails the check instead of hanging.
                formed_ = changed_.wait_for(lock, 10s, [&] { return arrived_ >= group_; });
            }
            // Lowered before the answer goes out, so a download started on receiving it is never
            // counted beside this one.
            --inside_;
        }
        const std::string target = request.target();
        if (target == "/missing.jpg") {
            return httpAnswer(404, "not here");
        }
        return httpAnswer(200, "bytes of " + target);
    }

    const int group_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    int inside_ = 0;
    std::atomic<bool> formed_{false};
    std::atomic<int> most_{0};
    // Declared last, so it starts after the mutex and counters its handler uses and is destroyed
    // before them.
    ScriptedHttpServer server_;
};

TEST(UrlReadQueue, RunsSeveralAtOnceAndGivesEachByItsAddress) {
    GroupingServer server(3);
    ConnectionCache connections;
    UrlReadQueue queue(connections, 3, {}, alwaysOpen());
    const std::vector<std::string> paths = {"/a.jpg", "/b.jpg", "/missing.jpg", "/a.jpg", "/c.jpg"};
    for (const std::string& path : paths) {
        queue.add(server.address(path));
    }
    // Taken out of queue order, and the repeated address twice.
    for (const char* path : {"/c.jpg", "/a.jpg", "/missing.jpg", "/b.jpg", "/a.jpg"}) {
        TransferOutcome outcome;
        const std::optional<std::string> bytes = queue.take(server.address(path), outcome);
        // A queued address gives a value even when the server refuses it: for the 404 it is empty,
        // without the server's text.
        ASSERT_TRUE(bytes.has_value()) << path;
        if (std::string(path) == "/missing.jpg") {
            EXPECT_EQ(*bytes, "");
            EXPECT_EQ(outcome.httpStatus, 404);
        } else {
            EXPECT_EQ(*bytes, "bytes of " + std::string(path));
            EXPECT_EQ(outcome.httpStatus, 200);
        }
    }
    EXPECT_TRUE(server.groupFormed());
    EXPECT_EQ(server.mostAtOnce(), 3);
    // The address added twice is fetched twice, five requests in all. Each add serves one take, so
    // the takes below find nothing left.
    EXPECT_EQ(server.server().requests().size(), paths.size());
    TransferOutcome outcome;
    EXPECT_FALSE(queue.take(server.address("/a.jpg"), outcome).has_value());
    EXPECT_FALSE(queue.take(server.address("/never.jpg"), outcome).has_value());
}

TEST(UrlReadQueue, KeptConnectionsSendTheSameRequestOverHttp11) {
    ScriptedHttpServer server(httpAnswer(200, "GIF89a"));
    ConnectionCache connections;
    UrlReadQueue queue(connections, 2, {}, alwaysOpen());
    // The caller uses the raw address in both calls; only the request line has the space as %20
    // and the bytes CD BC as %CD%BC.
    queue.add(server.address("/a b/\xCD\xBC.gif"));
    TransferOutcome outcome;
    EXPECT_EQ(queue.take(server.address("/a b/\xCD\xBC.gif"), outcome).value_or("?"), "GIF89a");
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(server.lastRequest().raw,
              "GET /a%20b/%CD%BC.gif HTTP/1.1\r\nHost: " + host + "\r\nAccept: */*\r\n\r\n");
}

TEST(UrlReadQueue, AStopEndsEveryRunningDownloadAndStartsNoMore) {
    std::atomic<int> arrived{0};
    ScriptedHttpServer server([&](const RecordedRequest&) {
        ++arrived;
        return test::silence();
    });
    std::stop_source stop;
    ConnectionCache connections;
    UrlReadQueue queue(connections, 2, stop.get_token(), alwaysOpen());
    for (const char* path : {"/1.jpg", "/2.jpg", "/3.jpg"}) {
        queue.add(server.address(path));
    }
    // take blocks this thread, so another one requests the stop, and only once both allowed
    // downloads have reached the server; /3.jpg is then still queued.
    std::jthread stopper([&] {
        while (arrived < 2) {
            std::this_thread::sleep_for(1ms);
        }
        stop.request_stop();
    });
    TransferOutcome outcome;
    // A stopped download gives an empty string, not an absent one, which would show as a question
    // mark. The address that never started ends the same way.
    EXPECT_EQ(queue.take(server.address("/1.jpg"), outcome).value_or("?"), "");
    EXPECT_EQ(outcome.end, TransferEnd::Stopped);
    EXPECT_EQ(queue.take(server.address("/3.jpg"), outcome).value_or("?"), "");
    EXPECT_EQ(outcome.end, TransferEnd::Stopped);
    // Both running downloads left their connections; the third never went out.
    EXPECT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(arrived, 2);
}

TEST(UrlReadQueue, AHeldStartWaitsBeforeAnythingGoesOut) {
    ScriptedHttpServer server(httpAnswer(200, "pic"));
    struct Case {
        bool released;  // what the wait gives
        const char* bytes;
        TransferEnd end;
    };
    for (const Case& c :
         {Case{true, "pic", TransferEnd::Answered}, Case{false, "", TransferEnd::Stopped}}) {
        const std::size_t before = server.requests().size();
        bool open = false;
        int waits = 0;
        ConnectionCache connections;
        UrlReadQueue queue(connections, 4, {},
                           {[&] { return open; },
                            [&] {
                                ++waits;
                                // While the start is held, no request may have gone out for a
                                // queued address.
                                EXPECT_EQ(server.requests().size(), before);
                                open = c.released;
                                return c.released;
                            }});
        queue.add(server.address("/held.jpg"));
        queue.add(server.address("/next.jpg"));
        TransferOutcome outcome;
        EXPECT_EQ(queue.take(server.address("/held.jpg"), outcome).value_or("?"), c.bytes);
        EXPECT_EQ(outcome.end, c.end);
        // One wait must do, though two addresses are queued, and after a refusal it is not asked
        // again.
        EXPECT_EQ(waits, 1);
    }
}

}  // namespace
}  // namespace quill
