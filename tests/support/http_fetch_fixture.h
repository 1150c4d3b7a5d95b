#pragma once
// The fetch's unit tests: the request lines every fetch sends, and a cookie store emptied around
// each test.

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_http_names.h"
#include "support/scripted_http_server.h"
#include "web/cookie_store.h"
#include "web/request_headers.h"

namespace quill {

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
