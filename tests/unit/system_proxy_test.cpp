/*
 * Checks which proxy systemProxyFor picks for a scheme and host. The variables come through a
 * lookup function instead of the process's own environment, so the cases cannot affect one
 * another. An empty result means that no proxy is used.
 */
#include "web/system_proxy.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quill {
namespace {

TEST(SystemProxy, TheEnvironmentAsCurlReadsIt) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> environment;
        const char* scheme;
        const char* host;
        const char* proxy;
    };
    // The scheme's own variable wins over ALL_PROXY, and the lower-case name over the upper-case
    // one. A no_proxy entry covers a domain and its subdomains in any letter case: example.com
    // covers img.EXAMPLE.com but not badexample.com, where no dot stands before the match. A
    // leading dot in the entry and spaces around it are ignored, and * covers every host.
    const Case cases[] = {
        {{}, "http", "a.example", ""},
        {{{"http_proxy", "http://p:1"}}, "http", "a.example", "http://p:1"},
        {{{"HTTP_PROXY", "http://p:1"}}, "http", "a.example", ""},  // upper case never for http
        {{{"http_proxy", "http://p:1"}}, "https", "a.example", ""},
        {{{"HTTPS_PROXY", "http://s:2"}}, "https", "a.example", "http://s:2"},
        {{{"https_proxy", "http://s:2"}, {"HTTPS_PROXY", "http://S:3"}},
         "https",
         "a.example",
         "http://s:2"},
        {{{"ALL_PROXY", "socks5h://x:3"}}, "http", "a.example", "socks5h://x:3"},
        {{{"http_proxy", "http://p:1"}, {"all_proxy", "socks5h://x:3"}},
         "http",
         "a.example",
         "http://p:1"},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "example.com"}},
         "http",
         "img.EXAMPLE.com",
         ""},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", ".example.com"}}, "http", "example.com", ""},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "example.com"}},
         "http",
         "badexample.com",
         "http://p:1"},
        {{{"http_proxy", "http://p:1"}, {"NO_PROXY", "a, 127.0.0.1 ,b"}}, "http", "127.0.0.1", ""},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "*"}}, "http", "a.example", ""},
    };
    for (const Case& c : cases) {
        const auto environment = [&](const char* name) -> std::optional<std::string> {
            for (const auto& [key, value] : c.environment) {
                // The view compares the text; two const char* would compare addresses.
                if (std::string_view(key) == name) {
                    return std::string(value);
                }
            }
            return std::nullopt;
        };
        EXPECT_EQ(systemProxyFor(c.scheme, c.host, environment), c.proxy)
            << c.scheme << "://" << c.host << " with " << c.environment.size() << " variables";
    }
}

}  // namespace
}  // namespace quill
