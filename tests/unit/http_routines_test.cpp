// What the three HTTP routines have in common: stop requests, the body cap, broken
// transfers, error statuses, redirects and calls from several threads at once.

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <thread>

#include "support/scripted_http_names.h"
#include "support/scripted_http_server.h"
#include "web/cookie_store.h"
#include "web/http_fetch.h"
#include "web/scripted_http_fetch.h"
#include "web/url_read.h"
#include "web/web_limits.h"

namespace quill {
namespace {

struct Routine {
    const char* name;
    std::function<std::string(const std::string& address, std::stop_token stop)> call;
    // A transfer that breaks off still gives the bytes that arrived.
    bool keepsPartialBody;
    // An error page comes back like any other body (a picture download takes it as failed).
    bool keepsErrorPage;
};

const Routine routines[] = {
    {"httpFetch",
     [](const std::string& address, std::stop_token stop) {
         HttpFetchOptions options;
         options.stop = std::move(stop);
         return httpFetch(address, options);
     },
     true, true},
    {"scriptedHttpFetch",
     [](const std::string& address, std::stop_token stop) {
         ScriptedHttpFetchOptions options;
         options.stop = std::move(stop);
         return scriptedHttpFetch(address, options).body;
     },
     false, true},
    {"urlRead",
     [](const std::string& address, std::stop_token stop) {
         return urlRead(address, std::move(stop));
     },
     false, false},
};

class HttpRoutinesTest : public ::testing::Test {
  protected:
    void TearDown() override { clearCookieStore(); }
};

TEST_F(HttpRoutinesTest, StopEndsTheCallAtOnce) {
    for (const Routine& routine : routines) {
        SCOPED_TRACE(routine.name);
        ScriptedHttpServer server(silence());
        std::stop_source stop;
        std::string result = "unset";
        std::thread caller([&] { result = routine.call(server.address("/"), stop.get_token()); });
        ASSERT_TRUE(server.waitForRequests(1));
        stop.request_stop();
        caller.join();
        EXPECT_EQ(result, "");

        // Stopped before it starts: nothing reaches the server.
        ScriptedHttpServer untouched;
        EXPECT_EQ(routine.call(untouched.address("/"), stop.get_token()), "");
        EXPECT_TRUE(untouched.requests().empty());
    }
}

TEST_F(HttpRoutinesTest, BodiesBeyondTheCapFail) {
    WebLimits limits;
    limits.maxBodyBytes = 1000;
    ScopedWebLimits cap(limits);
    ScriptedHttpServer server([](const RecordedRequest& request) {
        if (request.requestLine.starts_with("GET /exact")) {
            return httpAnswer(200, std::string(1000, 'e'));
        }
        if (request.requestLine.starts_with("GET /over ")) {
            return httpAnswer(200, std::string(1001, 'o'));
        }
        // No length announced: the body ends with the connection.
        ServerReply stream;
        stream.pieces = {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", std::string(600, 's'),
                         std::string(401, 's')};
        return stream;
    });
    for (const Routine& routine : routines) {
        SCOPED_TRACE(routine.name);
        EXPECT_EQ(routine.call(server.address("/exact"), {}), std::string(1000, 'e'));
        EXPECT_EQ(routine.call(server.address("/over"), {}), "");
        EXPECT_EQ(routine.call(server.address("/stream"), {}), "");
    }
}

TEST_F(HttpRoutinesTest, BrokenTransfers) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    const std::string part = "forty bytes of the hundred announced....";
    ScriptedHttpServer server([&](const RecordedRequest& request) {
        ServerReply reply;
        reply.pieces = {head, part};
        reply.pause = 20ms;
        if (request.requestLine.starts_with("GET /reset")) {
            reply.ending = ServerReply::Ending::Reset;
        }
        return reply;
    });
    for (const Routine& routine : routines) {
        SCOPED_TRACE(routine.name);
        const std::string cut = routine.call(server.address("/cut"), {});
        const std::string reset = routine.call(server.address("/reset"), {});
        if (routine.keepsPartialBody) {
            EXPECT_EQ(cut, part);
            // The reset may overtake bytes not yet read.
            EXPECT_TRUE(part.starts_with(reset));
        } else {
            EXPECT_EQ(cut, "");
            EXPECT_EQ(reset, "");
        }
    }
}

TEST_F(HttpRoutinesTest, ErrorPagesAndRedirects) {
    ScriptedHttpServer server([](const RecordedRequest& request) {
        if (request.requestLine.starts_with("GET /gone")) {
            return httpAnswer(404, "<h1>404</h1>");
        }
        if (request.requestLine.starts_with("GET /moved")) {
            return httpAnswer(301, "see elsewhere", {"Location: /here"});
        }
        return httpAnswer(200, "here");
    });
    for (const Routine& routine : routines) {
        SCOPED_TRACE(routine.name);
        EXPECT_EQ(routine.call(server.address("/gone"), {}),
                  routine.keepsErrorPage ? "<h1>404</h1>" : "");
        EXPECT_EQ(routine.call(server.address("/moved"), {}), "here");
    }
}

TEST_F(HttpRoutinesTest, FiveThreadsAtOnce) {
    ScriptedHttpServer server([](const RecordedRequest& request) {
        // The body names the request, so a mixed-up answer shows.
        const std::string target = request.target();
        ServerReply reply =
            httpAnswer(200, target, {"Set-Cookie: " + target.substr(1) + "=1; path=/"});
        reply.pause = 5ms;
        return reply;
    });
    for (const Routine& routine : routines) {
        SCOPED_TRACE(routine.name);
        std::vector<std::string> wrong[5];
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < 5; ++t) {
                threads.emplace_back([&, t] {
                    for (int k = 0; k < 20; ++k) {
                        const std::string path = "/t" + std::to_string(t) + "k" + std::to_string(k);
                        const std::string body = routine.call(server.address(path), {});
                        if (body != path) {
                            wrong[t].push_back(path + " gave " + body);
                        }
                    }
                });
            }
        }
        for (const auto& failures : wrong) {
            EXPECT_TRUE(failures.empty()) << failures.front();
        }
    }
}

}  // namespace
}  // namespace quill
