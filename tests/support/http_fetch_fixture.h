#pragma once
// The fetch's unit tests: the scripted server's names they use, the request lines every fetch
// sends, and a cookie store emptied around each test.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/scripted_http_server.h"
#include "web/cookie_store.h"
#include "web/request_headers.h"

namespace quill {

using test::httpAnswer;
using test::RecordedRequest;
using test::ScriptedHttpServer;
using test::ServerReply;
using test::silence;
using namespace std::chrono_literals;

inline const std::string acceptLine = "Accept: " + std::string(acceptedTypes);
inline const std::string userAgentLine = "User-Agent: " + std::string(fetchUserAgent);

class HttpFetchTest : public ::testing::Test {
  protected:
    void SetUp() override { clearCookieStore(); }
    void TearDown() override { clearCookieStore(); }

    std::string hostLine(const test::ScriptedHttpServer& server) const {
        return "Host: 127.0.0.1:" + std::to_string(server.port());
    }
};

}  // namespace quill
