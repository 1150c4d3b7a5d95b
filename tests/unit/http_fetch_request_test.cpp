// What a fetch sends: its request line and header lines, its body, through redirects, to a
// server that asks for credentials, through a proxy and over TLS.

#include "web/http_fetch.h"
#include "web/transfer_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/http_fetch_fixture.h"
#include "support/scripted_http_server.h"
#include "web/connection_cache.h"
#include "web/cookie_store.h"
#include "web/request_headers.h"
#include "web/web_limits.h"

namespace quill {
namespace {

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
