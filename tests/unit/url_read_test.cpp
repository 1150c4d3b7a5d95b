/*
 * Checks what urlRead sends and returns, mostly against a scripted HTTP server on the local
 * machine. A test gives the server its answer, reads an address on it, then compares the returned
 * body and, where it matters, the request the server recorded. A failed read is seen as an empty
 * string. The cookie store is shared with httpFetch, so the test using it clears it itself.
 */
#include "web/url_read.h"

#include <gtest/gtest.h>

#include "support/scripted_http_server.h"
#include "web/connection_cache.h"
#include "web/cookie_store.h"
#include "web/http_fetch.h"

namespace quill {
namespace {

using test::httpAnswer;
using test::RecordedRequest;
using test::ScriptedHttpServer;

TEST(UrlRead, SendsAnHttp10GetWithAcceptOnly) {
    ScriptedHttpServer server(httpAnswer(200, "\xFF\xD8\xFF\xE0picture"));
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(urlRead(server.address("/bao/uploaded/i1/pic.jpg")), "\xFF\xD8\xFF\xE0picture");
    EXPECT_EQ(server.lastRequest().raw,
              "GET /bao/uploaded/i1/pic.jpg HTTP/1.0\r\nHost: " + host + "\r\nAccept: */*\r\n\r\n");
    // Spaces and GBK bytes go out percent-encoded.
    urlRead(server.address("/a b/\xCD\xBC.jpg"));
    EXPECT_EQ(server.lastRequest().requestLine, "GET /a%20b/%CD%BC.jpg HTTP/1.0");
}

TEST(UrlRead, NeverTouchesTheCookieStore) {
    clearCookieStore();
    ScriptedHttpServer server([](const RecordedRequest& request) {
        if (request.requestLine.starts_with("GET /page")) {
            return httpAnswer(200, "page", {"Set-Cookie: page=1; path=/"});
        }
        return httpAnswer(200, "pic", {"Set-Cookie: pic=1; path=/"});
    });
    httpFetch(server.address("/page"));
    // Without a stored cookie for path / the missing Cookie header below would prove nothing.
    ASSERT_EQ(storedCookies().size(), 1u);
    EXPECT_EQ(urlRead(server.address("/pic.jpg")), "pic");
    EXPECT_FALSE(server.lastRequest().header("Cookie").has_value());
    // The picture's answer set pic=1, so a count still at 1 shows it was dropped.
    EXPECT_EQ(storedCookies().size(), 1u);
    clearCookieStore();
}

TEST(UrlRead, AnErrorStatusIsAFailedDownload) {
    struct Case {
        int status;
        const char* body;
        const char* expected;
    };
    for (const Case& c : {Case{404, "not found\n", ""}, Case{500, "<html>500</html>", ""},
                          Case{403, "forbidden", ""}, Case{200, "GIF89a", "GIF89a"},
                          Case{203, "GIF89a", "GIF89a"}}) {
        ScriptedHttpServer server(httpAnswer(c.status, c.body));
        EXPECT_EQ(urlRead(server.address("/pic.gif")), c.expected) << c.status;
    }
}

TEST(UrlRead, AKeptConnectionTheServerDroppedIsReplaced) {
    // The answer lets the client keep the connection; the server then closes or resets it
    // while it lies idle in the cache.
    for (const auto ending : {test::ServerReply::Ending::Close, test::ServerReply::Ending::Reset}) {
        // Content-Length ends the body after "pic", so the read need not wait for the close.
        ScriptedHttpServer server(
            test::ServerReply{{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\npic"}, {}, ending});
        // One cache serves all three reads, so the second and third can meet a dropped connection.
        ConnectionCache connections;
        for (int k = 0; k < 3; ++k) {
            TransferOutcome outcome;
            EXPECT_EQ(urlRead(server.address("/pic.jpg"), {}, &outcome, &connections), "pic")
                << static_cast<int>(ending) << " " << k << " " << outcome.detail;
        }
        EXPECT_EQ(server.requests().size(), 3u);
    }
}

TEST(UrlRead, OnlyHttpAndHttpsAreRead) {
    // Linux systems usually have this file, so a reader accepting file: would return its text.
    EXPECT_EQ(urlRead("file:///etc/hostname"), "");
}

}  // namespace
}  // namespace quill
