#include "web/scripted_http_fetch.h"
#include "web/transfer_settings.h"

#include <gtest/gtest.h>

#include "support/scripted_http_names.h"
#include "support/scripted_http_server.h"
#include "web/request_headers.h"
#include "web/web_limits.h"

namespace quill {
namespace {

const std::string acceptLine = "Accept: " + std::string(acceptedTypes);

TEST(ScriptedHttpFetch, AddressAloneSendsTheFixedLinesAndFillsTheDefaults) {
    ScriptedHttpServer server(httpAnswer(200, "<app/>"));
    const std::string address = server.address("/app2.xml");
    ScriptedHttpFetchOptions options;
    const ScriptedHttpResult result = scriptedHttpFetch(address, options);
    EXPECT_EQ(result.body, "<app/>");
    EXPECT_FALSE(result.noHttpClient);
    EXPECT_EQ(options.httpMethod, "GET");
    // An empty referrer is filled with the requested address itself, and the caller sees it
    // because options is changed in place.
    EXPECT_EQ(options.referrer, address);
    // The whole raw request is compared, which also shows that without a body or cookies no Cookie
    // or Content-Length line goes out.
    EXPECT_EQ(server.lastRequest().raw,
              "GET /app2.xml HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                  "\r\nReferrer: " + address + "\r\n" + acceptLine +
                  "\r\nAccept-Language: zh-cn\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
}

TEST(ScriptedHttpFetch, GivenValuesGoOutInTheFixedOrder) {
    ScriptedHttpServer server(httpAnswer(200, "ok"));
    struct Case {
        const char* method;
        const char* body;
        const char* cookies;
        std::string requestLine;
        std::vector<std::string> tail;  // lines after Content-Type
        std::string body_sent;
    };
    // Cookie comes before Content-Length, and an empty cookie string sends no line. A POST with an
    // empty body still announces Content-Length: 0, unlike the GET without a body in the test
    // above.
    const Case cases[] = {
        {"POST", "a=1", "k=v", "POST /p HTTP/1.1", {"Cookie: k=v", "Content-Length: 3"}, "a=1"},
        {"POST", "", "", "POST /p HTTP/1.1", {"Content-Length: 0"}, ""},
        // The body goes out whatever the verb.
        {"GET", "q=2", "", "GET /p HTTP/1.1", {"Content-Length: 3"}, "q=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + std::string(" ") + c.body);
        ScriptedHttpFetchOptions options;
        options.httpMethod = c.method;
        options.body = c.body;
        options.cookies = c.cookies;
        options.referrer = "http://shop.example/";
        EXPECT_EQ(scriptedHttpFetch(server.address("/p"), options).body, "ok");
        EXPECT_EQ(options.httpMethod, c.method);
        EXPECT_EQ(options.referrer, "http://shop.example/");
        const RecordedRequest request = server.lastRequest();
        EXPECT_EQ(request.requestLine, c.requestLine);
        std::vector<std::string> expected = {
            "Host: 127.0.0.1:" + std::to_string(server.port()),
            "Referrer: http://shop.example/",
            acceptLine,
            "Accept-Language: zh-cn",
            "Content-Type: application/x-www-form-urlencoded",
        };
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(request.headerLines, expected);
        EXPECT_EQ(request.body, c.body_sent);
    }
}

TEST(ScriptedHttpFetch, LargeBodyGoesOutWithoutWaitingForContinue) {
    ScriptedHttpServer server(httpAnswer(200, "stored"));
    ScriptedHttpFetchOptions options;
    options.httpMethod = "POST";
    // 3 << 20 is 3,145,728 bytes, large enough that some HTTP clients would first send Expect:
    // 100-continue and hold the body back.
    options.body = std::string(3 << 20, 'b');
    EXPECT_EQ(scriptedHttpFetch(server.address("/upload"), options).body, "stored");
    const RecordedRequest request = server.lastRequest();
    EXPECT_FALSE(request.header("Expect").has_value());
    EXPECT_EQ(request.body.size(), options.body.size());
}

TEST(ScriptedHttpFetch, ReceivedCookiesAreAppended) {
    // Only the name=value part is kept, so path is dropped, and c= adds nothing because its value
    // is empty.
    ScriptedHttpServer server(
        httpAnswer(200, "ok", {"Set-Cookie: b=2; path=/", "Set-Cookie: c=; path=/"}));
    ScriptedHttpFetchOptions options;
    options.receivedCookies = "a=1";
    scriptedHttpFetch(server.address("/"), options);
    EXPECT_EQ(options.receivedCookies, "a=1; b=2");
    options.receivedCookies = "";
    scriptedHttpFetch(server.address("/"), options);
    EXPECT_EQ(options.receivedCookies, "b=2");
}

TEST(ScriptedHttpFetch, TimeOutHoldsForEachPhaseNotForTheWholeCall) {
    WebLimits limits;
    limits.scriptedPhaseTimeout = 1s;
    ScopedWebLimits shortDefault(limits);

    ScriptedHttpServer silent(silence());
    ScriptedHttpFetchOptions options;
    options.receivedCookies = "a=1";
    // The server never answers, so the one-second phase runs out: the body is empty and the
    // cookies gathered earlier stay as they were.
    EXPECT_EQ(scriptedHttpFetch(silent.address("/"), options).body, "");
    EXPECT_EQ(options.receivedCookies, "a=1");

    // A body that trickles in for longer than one phase, never pausing that long.
    ServerReply trickle;
    trickle.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n"};
    for (char c : std::string("trickled")) {
        trickle.pieces.emplace_back(1, c);
    }
    // Each gap is an eighth of the 2 s phase set below, so no single wait for the next piece comes
    // near the limit.
    trickle.pause = 250ms;
    ScriptedHttpServer slow(trickle);
    limits.scriptedPhaseTimeout = 2s;
    ScopedWebLimits longerPhase(limits);
    EXPECT_EQ(scriptedHttpFetch(slow.address("/"), options).body, "trickled");
}

TEST(ScriptedHttpFetch, ProxyGetsTheAddressAndItsCredentialsOnRequest) {
    ScriptedHttpServer proxy([](const RecordedRequest& request) {
        // Refusing the first request makes the client show that it sends credentials only when
        // asked, hence two requests below.
        if (!request.header("Proxy-Authorization")) {
            return httpAnswer(407, "", {"Proxy-Authenticate: Basic realm=\"proxy\""});
        }
        return httpAnswer(200, "via proxy");
    });
    const ScopedProxyChoice through(
        {ProxyMode::Manual, "http://127.0.0.1:" + std::to_string(proxy.port()), "me", "pw"});
    // Names under .invalid never resolve, so this answer can only have come through the proxy,
    // which gets the full address in the request line.
    EXPECT_EQ(scriptedHttpFetch("http://vendor.example.invalid/app2.xml").body, "via proxy");
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "GET http://vendor.example.invalid/app2.xml HTTP/1.1");
    // Base64 of me:pw, the user and password given above.
    EXPECT_EQ(requests[1].header("Proxy-Authorization"), "Basic bWU6cHc=");
}

}  // namespace
}  // namespace quill
