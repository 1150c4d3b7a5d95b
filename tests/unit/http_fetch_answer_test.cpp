// What a fetch gives back: the answer's headers and cookies, error statuses and broken
// transfers, and a time-out, with the caller's events pumped while it waits.

#include "web/http_fetch.h"
#include "web/transfer_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/http_fetch_fixture.h"
#include "support/scripted_http_server.h"
#include "web/connection_cache.h"
#include "web/cookie_store.h"
#include "web/request_headers.h"
#include "web/web_limits.h"

namespace quill {
namespace {

TEST_F(HttpFetchTest, CookieLineAndTheCookieStore) {
    ScriptedHttpServer server([](const RecordedRequest& request) {
        if (request.requestLine.starts_with("GET /login")) {
            return httpAnswer(200, "in", {"Set-Cookie: session=abc; path=/"});
        }
        if (request.requestLine.starts_with("GET /other")) {
            return httpAnswer(200, "other", {"Set-Cookie: other=1; path=/"});
        }
        return httpAnswer(200, "page");
    });
    // Without cookies of its own a call keeps and sends the store's cookies.
    httpFetch(server.address("/login"));
    httpFetch(server.address("/page"));
    EXPECT_EQ(server.lastRequest().header("Cookie"), "session=abc");

    // Its own cookies without storeCookies: only they go out, and nothing is kept.
    HttpFetchOptions own;
    own.cookies = " mine=1 ";
    httpFetch(server.address("/other"), own);
    EXPECT_NE(server.lastRequest().raw.find("\r\nCookie:  mine=1 \r\n"), std::string::npos);
    httpFetch(server.address("/page"));
    EXPECT_EQ(server.lastRequest().header("Cookie"), "session=abc");

    // With storeCookies both go out on one line, and the answer's cookies are kept.
    own.storeCookies = true;
    httpFetch(server.address("/other"), own);
    EXPECT_NE(server.lastRequest().raw.find("\r\nCookie: session=abc;  mine=1 \r\n"),
              std::string::npos);
    httpFetch(server.address("/page"));
    const std::string sent = server.lastRequest().header("Cookie").value_or("");
    EXPECT_NE(sent.find("session=abc"), std::string::npos);
    EXPECT_NE(sent.find("other=1"), std::string::npos);
    EXPECT_EQ(storedCookies().size(), 2u);

    // Blank cookies count as none.
    clearCookieStore();
    HttpFetchOptions blank;
    blank.cookies = "   ";
    httpFetch(server.address("/page"), blank);
    EXPECT_FALSE(server.lastRequest().header("Cookie").has_value());
}

TEST_F(HttpFetchTest, ReceivedHeadersAndCookies) {
    const std::vector<std::string> headers = {"Set-Cookie: a=1; path=/", "Set-Cookie: b=; path=/",
                                              "Set-Cookie: c=3", "Set-Cookie: d=4; HttpOnly",
                                              "Server: scripted"};
    ScriptedHttpServer server(httpAnswer(200, "body", headers));
    std::string cookies = "old";
    std::string block = "old";
    HttpFetchOptions options;
    options.receivedCookies = &cookies;
    options.receivedHeaders = &block;
    EXPECT_EQ(httpFetch(server.address("/"), options), "body");
    EXPECT_EQ(cookies, "a=1; d=4");
    EXPECT_EQ(block,
              "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=; path=/\r\n"
              "Set-Cookie: c=3\r\nSet-Cookie: d=4; HttpOnly\r\nServer: scripted\r\n"
              "Content-Length: 4\r\nConnection: close\r\n");
}

TEST_F(HttpFetchTest, HeaderBlockBeyond2048BytesGivesNoHeadersAndNoCookies) {
    // The fixed part of the block below is 17 + 25 + 19 + 19 bytes; the padding line makes
    // up the rest.
    const auto blockOf = [](std::size_t size) {
        const std::size_t fixed = std::string(
                                      "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\n"
                                      "Content-Length: 2\r\nConnection: close\r\n")
                                      .size();
        const std::string pad = "X-Pad: " + std::string(size - fixed - 9, 'p');
        return std::vector<std::string>{"Set-Cookie: a=1; path=/", pad};
    };
    for (const std::size_t size : {std::size_t{2048}, std::size_t{2049}}) {
        SCOPED_TRACE(size);
        ScriptedHttpServer server(httpAnswer(200, "ok", blockOf(size)));
        std::string cookies = "old";
        std::string block = "old";
        HttpFetchOptions options;
        options.receivedCookies = &cookies;
        options.receivedHeaders = &block;
        EXPECT_EQ(httpFetch(server.address("/"), options), "ok");
        if (size == 2048) {
            EXPECT_EQ(block.size(), 2048u);
            EXPECT_EQ(cookies, "a=1");
        } else {
            EXPECT_EQ(block, "");
            EXPECT_EQ(cookies, "");
        }
    }
}

TEST_F(HttpFetchTest, ErrorStatusBodyAndBrokenTransfersAreAnswers) {
    ScriptedHttpServer server([](const RecordedRequest& request) {
        if (request.requestLine.starts_with("GET /missing")) {
            return httpAnswer(404, "<h1>not here</h1>");
        }
        ServerReply cut;
        cut.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: p=1; x\r\n\r\n",
                      "first forty bytes of a hundred announced"};
        cut.pause = 50ms;
        return cut;
    });
    EXPECT_EQ(httpFetch(server.address("/missing")), "<h1>not here</h1>");

    std::string cookies = "old";
    HttpFetchOptions options;
    options.receivedCookies = &cookies;
    EXPECT_EQ(httpFetch(server.address("/cut"), options),
              "first forty bytes of a hundred announced");
    EXPECT_EQ(cookies, "p=1");

    // A refused connection is an answer without a body: the out-arguments are written.
    std::string block = "old";
    options.receivedHeaders = &block;
    std::string refused;
    {
        ScriptedHttpServer gone;
        refused = gone.address("/");
    }
    EXPECT_EQ(httpFetch(refused, options), "");
    EXPECT_EQ(block, "");
    EXPECT_EQ(cookies, "");

    // So is a host that names no machine; the client must not read "shop.example@" as a
    // user name and go to the machine after it.
    block = "old";
    const std::string disguised =
        "http://shop.example@127.0.0.1:" + std::to_string(server.port()) + "/";
    const std::size_t before = server.requests().size();
    EXPECT_EQ(httpFetch(disguised, options), "");
    EXPECT_EQ(block, "");
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(HttpFetchTest, TimeOutGivesEmptyBytesAndLeavesOutArgumentsAlone) {
    ServerReply late = httpAnswer(200, "late");
    late.pause = 700ms;
    ScriptedHttpServer slow(late);
    ScriptedHttpServer silent(silence());
    WebLimits limits;
    limits.httpFetchTimeout = 200ms;
    ScopedWebLimits shortDefault(limits);

    std::string block = "untouched";
    HttpFetchOptions options;
    options.receivedHeaders = &block;
    // 0 means the default, shortened here.
    EXPECT_EQ(httpFetch(slow.address("/"), options), "");
    EXPECT_EQ(httpFetch(silent.address("/"), options), "");
    EXPECT_EQ(block, "untouched");
}

TEST_F(HttpFetchTest, PumpEventsIsCalledWhileWaiting) {
    ServerReply late = httpAnswer(200, "late");
    late.pause = 200ms;
    ScriptedHttpServer server(late);
    std::atomic<int> pumped = 0;
    const std::thread::id caller = std::this_thread::get_id();
    bool onCaller = true;
    HttpFetchOptions options;
    options.pumpEvents = [&] {
        ++pumped;
        onCaller = onCaller && std::this_thread::get_id() == caller;
    };
    EXPECT_EQ(httpFetch(server.address("/"), options), "late");
    EXPECT_GT(pumped.load(), 0);
    EXPECT_TRUE(onCaller);
}

}  // namespace
}  // namespace quill
