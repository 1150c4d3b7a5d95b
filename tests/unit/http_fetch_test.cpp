#include "web/http_fetch.h"
#include "web/transfer_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/scripted_http_server.h"
#include "web/connection_cache.h"
#include "web/cookie_store.h"
#include "web/request_headers.h"
#include "web/web_limits.h"

namespace quill {
namespace {

using test::httpAnswer;
using test::RecordedRequest;
using test::ScriptedHttpServer;
using test::ServerReply;
using test::silence;
using namespace std::chrono_literals;

const std::string acceptLine = "Accept: " + std::string(acceptedTypes);
const std::string userAgentLine = "User-Agent: " + std::string(fetchUserAgent);

class HttpFetchTest : public ::testing::Test {
  protected:
    void SetUp() override { clearCookieStore(); }
    void TearDown() override { clearCookieStore(); }

    std::string hostLine(const ScriptedHttpServer& server) const {
        return "Host: 127.0.0.1:" + std::to_string(server.port());
    }
};

TEST_F(HttpFetchTest, AddressAloneSendsExactlyTheFixedRequest) {
    ScriptedHttpServer server(httpAnswer(200, "<xml/>"));
    const std::string address = server.address("/router/rest?method=taobao.item.get&num_iid=7");
    // A caller that keeps its connections sends the very same request.
    ConnectionCache connections;
    HttpFetchOptions plain;
    HttpFetchOptions kept;
    kept.connections = &connections;
    for (const HttpFetchOptions* options : {&plain, &kept}) {
        EXPECT_EQ(httpFetch(address, *options), "<xml/>");
        EXPECT_EQ(server.lastRequest().raw,
                  "GET /router/rest?method=taobao.item.get&num_iid=7 HTTP/1.1\r\n" +
                      hostLine(server) + "\r\n" + userAgentLine + "\r\n" + acceptLine +
                      "\r\nReferer: " + address + "\r\nAccept-Language: zh-cn\r\n\r\n");
    }
}

TEST_F(HttpFetchTest, RequestTargetFollowsTheAddressRules) {
    ScriptedHttpServer server;
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string address;
        std::string requestLine;
        std::string host;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + port, "GET / HTTP/1.1", "127.0.0.1:" + port},
        {"127.0.0.1:" + port + "/no/scheme?Q=A", "GET /no/scheme?Q=A HTTP/1.1",
         "127.0.0.1:" + port},
        {"http://LOCALHOST:" + port + "/Mixed/Case?X=Y", "GET /Mixed/Case?X=Y HTTP/1.1",
         "localhost:" + port},
        {"http://127.0.0.1:" + port + "/a b/c?t=2013-06-18 09:05:07",
         "GET /a%20b/c?t=2013-06-18%2009:05:07 HTTP/1.1", "127.0.0.1:" + port},
        {"http://127.0.0.1:" + port + "/pic/\xCD\xBC.jpg", "GET /pic/%CD%BC.jpg HTTP/1.1",
         "127.0.0.1:" + port},
        {"http://127.0.0.1:" + port + "/a/../b", "GET /a/../b HTTP/1.1", "127.0.0.1:" + port},
        {"http://127.0.0.1:" + port + "/sign?x=#1&y={|}\\^`<>\"",
         "GET /sign?x=%231&y={|}\\^`<>\" HTTP/1.1", "127.0.0.1:" + port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::size_t before = server.requests().size();
        httpFetch(c.address);
        ASSERT_EQ(server.requests().size(), before + 1);
        const RecordedRequest request = server.lastRequest();
        EXPECT_EQ(request.requestLine, c.requestLine);
        EXPECT_EQ(request.header("Host"), c.host);
        EXPECT_EQ(request.header("Referer"), c.address);
    }
}

TEST_F(HttpFetchTest, MethodDecidesBodyAndContentLines) {
    ScriptedHttpServer server(httpAnswer(200, "done"));
    const std::string address = server.address("/form");
    const std::string head = "/form HTTP/1.1\r\n" + hostLine(server) + "\r\n" + userAgentLine +
                             "\r\n" + acceptLine + "\r\nReferer: " + address +
                             "\r\nAccept-Language: zh-cn\r\n";
    struct Case {
        const char* method;
        const char* body;
        std::string raw;
    };
    const Case cases[] = {
        {"", "ignored=1", "GET " + head + "\r\n"},
        {"GeT", "ignored=1", "GeT " + head + "\r\n"},
        {"POST", "", "POST " + head + "\r\n"},
        {"POST", "a=1&b=\xD6\xD0",
         "POST " + head +
             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 8\r\n\r\n"
             "a=1&b=\xD6\xD0"},
        {"post", "a=1",
         "post " + head +
             "Content-Type: application/x-www-form-urlencoded\r\nContent-"
             "Length: 3\r\n\r\na=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.body);
        HttpFetchOptions options;
        options.httpMethod = c.method;
        options.body = c.body;
        EXPECT_EQ(httpFetch(address, options), "done");
        EXPECT_EQ(server.lastRequest().raw, c.raw);
    }
}

TEST_F(HttpFetchTest, OtherVerbsFailWithoutSending) {
    ScriptedHttpServer server(httpAnswer(200, "done"));
    HttpFetchOptions options;
    options.httpMethod = "PUT";
    EXPECT_EQ(httpFetch(server.address("/"), options), "");
    options.httpMethod = "GET";
    EXPECT_EQ(httpFetch(server.address("/"), options), "done");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpFetchTest, ExtraHeadersComeFirstAndReplaceDefaultsTheyName) {
    ScriptedHttpServer server;
    const std::string address = server.address("/x");
    HttpFetchOptions options;
    options.httpMethod = "POST";
    options.body = "k=v";
    options.extraHeaders = "accept: text/html\r\nX-Token: 1\r\ncontent-type: text/plain\r\n";
    httpFetch(address, options);
    const std::vector<std::string> expected = {
        hostLine(server),           userAgentLine,
        "accept: text/html",        "X-Token: 1",
        "content-type: text/plain", "Referer: " + address,
        "Accept-Language: zh-cn",   "Content-Length: 3",
    };
    EXPECT_EQ(server.lastRequest().headerLines, expected);

    // A line the caller left open is closed before the defaults follow.
    options = {};
    options.extraHeaders = "Referer: http://elsewhere/";
    httpFetch(address, options);
    const std::vector<std::string> open = {
        hostLine(server),         userAgentLine, "Referer: http://elsewhere/", acceptLine,
        "Accept-Language: zh-cn",
    };
    EXPECT_EQ(server.lastRequest().headerLines, open);
}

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

TEST_F(HttpFetchTest, RedirectsAreFollowedWithTheSameLines) {
    ScriptedHttpServer server([](const RecordedRequest& request) {
        if (request.requestLine.starts_with("GET /old")) {
            return httpAnswer(302, "moved", {"Location: /new", "Set-Cookie: hop=1; path=/"});
        }
        return httpAnswer(200, "arrived", {"Set-Cookie: end=2; path=/"});
    });
    const std::string address = server.address("/old");
    std::string cookies;
    std::string block;
    HttpFetchOptions options;
    options.receivedCookies = &cookies;
    options.receivedHeaders = &block;
    EXPECT_EQ(httpFetch(address, options), "arrived");
    EXPECT_EQ(cookies, "end=2");
    EXPECT_TRUE(block.starts_with("HTTP/1.1 200 OK\r\n"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, "GET /new HTTP/1.1");
    EXPECT_EQ(requests[1].header("Referer"), address);
    EXPECT_EQ(requests[1].header("Cookie"), "hop=1");
}

TEST_F(HttpFetchTest, PostRedirectedToGetAnnouncesNoBody) {
    ScriptedHttpServer server([](const RecordedRequest& request) {
        if (request.requestLine.starts_with("POST /form")) {
            return httpAnswer(302, "", {"Location: /thanks"});
        }
        return httpAnswer(200, "thanks");
    });
    HttpFetchOptions options;
    options.httpMethod = "POST";
    options.body = "a=1";
    EXPECT_EQ(httpFetch(server.address("/form"), options), "thanks");
    const RecordedRequest follow = server.lastRequest();
    EXPECT_EQ(follow.requestLine, "GET /thanks HTTP/1.1");
    EXPECT_FALSE(follow.header("Content-Length").has_value());
}

TEST_F(HttpFetchTest, LargeBodyGoesOutWithoutWaitingForContinue) {
    ScriptedHttpServer server(httpAnswer(200, "stored"));
    HttpFetchOptions options;
    options.httpMethod = "POST";
    options.body = std::string(3 << 20, 'b');
    EXPECT_EQ(httpFetch(server.address("/upload"), options), "stored");
    const RecordedRequest request = server.lastRequest();
    EXPECT_FALSE(request.header("Expect").has_value());
    EXPECT_EQ(request.body.size(), options.body.size());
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

TEST_F(HttpFetchTest, CredentialsAnswerTheServersChallenge) {
    ScriptedHttpServer server([](const RecordedRequest& request) {
        if (!request.header("Authorization")) {
            return httpAnswer(401, "who?", {"WWW-Authenticate: Basic realm=\"shop\""});
        }
        return httpAnswer(200, "welcome");
    });
    HttpFetchOptions options;
    options.userName = "seller";
    options.password = "s3cret";
    options.httpMethod = "POST";
    options.body = "a=1";
    EXPECT_EQ(httpFetch(server.address("/"), options), "welcome");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].header("Authorization").has_value());
    EXPECT_EQ(requests[1].header("Authorization"), "Basic c2VsbGVyOnMzY3JldA==");
    EXPECT_EQ(requests[1].body, "a=1");

    // A blank user name offers nothing.
    options.userName = "  ";
    EXPECT_EQ(httpFetch(server.address("/"), options), "who?");
}

TEST_F(HttpFetchTest, ProxyReceivesTheAbsoluteAddress) {
    ScriptedHttpServer proxy(httpAnswer(200, "via proxy"));
    const ScopedProxyChoice through(
        {ProxyMode::Manual, "http://127.0.0.1:" + std::to_string(proxy.port()), {}, {}});
    EXPECT_EQ(httpFetch("http://Item.Example.invalid/item.htm?id=3"), "via proxy");
    const RecordedRequest request = proxy.lastRequest();
    EXPECT_EQ(request.requestLine, "GET http://item.example.invalid/item.htm?id=3 HTTP/1.1");
    const std::vector<std::string> expected = {
        "Host: item.example.invalid",
        userAgentLine,
        acceptLine,
        "Referer: http://Item.Example.invalid/item.htm?id=3",
        "Accept-Language: zh-cn",
    };
    EXPECT_EQ(request.headerLines, expected);
}

TEST_F(HttpFetchTest, HttpsAddressSpeaksTls) {
    ScriptedHttpServer server;
    WebLimits limits;
    limits.httpFetchTimeout = 1s;
    ScopedWebLimits shortDefault(limits);
    const std::string address = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(httpFetch(address), "");
    ASSERT_TRUE(server.waitForRequests(1));
    const RecordedRequest hello = server.lastRequest();
    EXPECT_FALSE(hello.complete);
    ASSERT_FALSE(hello.raw.empty());
    EXPECT_EQ(hello.raw[0], '\x16');  // a TLS handshake record
}

}  // namespace
}  // namespace quill
