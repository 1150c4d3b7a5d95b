#include "web/received_cookies.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(ReceivedCookies, TakesThePairsThatHaveValues) {
    struct Case {
        const char* before;
        const char* block;
        const char* after;
    };
    const Case cases[] = {
        {"", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=; path=/\r\n", "a=1"},
        {"",
         "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nServer: x\r\nSet-Cookie: b=2; "
         "HttpOnly\r\n",
         "a=1; b=2"},
        // A value with nothing after it has no ";" to end it.
        {"", "HTTP/1.1 200 OK\r\nSet-Cookie: c=3\r\n", ""},
        {"", "HTTP/1.1 200 OK\r\nSet-Cookie:   d=4  ; path=/\r\n", "d=4"},
        // The header name is matched with its letter case.
        {"", "HTTP/1.1 200 OK\r\nset-cookie: e=5; path=/\r\n", ""},
        {"a=1", "HTTP/1.1 200 OK\r\nSet-Cookie: b=2; path=/\r\n", "a=1; b=2"},
        {"a=1", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", "a=1"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        std::string cookies = c.before;
        appendReceivedCookies(cookies, c.block);
        EXPECT_EQ(cookies, c.after);
    }
}

}  // namespace
}  // namespace quill
