#include "web/address_parts.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(AddressParts, SplitsHostPortAndPath) {
    struct Case {
        const char* address;
        const char* host;
        long port;
        const char* path;
        bool secure;
    };
    const Case cases[] = {
        {"http://Item.TAOBAO.com:8080/item.htm?ID=5&a=B", "item.taobao.com", 8080,
         "/item.htm?ID=5&a=B", false},
        {"http://gw.api.taobao.com", "gw.api.taobao.com", 80, "/", false},
        {"http://host?x=1", "host?x=1", 80, "/", false},
        {"gw.api.taobao.com/router/rest?a=1", "gw.api.taobao.com", 80, "/router/rest?a=1", false},
        {"127.0.0.1:81", "127.0.0.1", 81, "/", false},
        // Another scheme is taken for the host, its "//" for the path.
        {"ftp://files.example/x", "ftp", 80, "//files.example/x", false},
        // The scheme mark is searched with its letter case.
        {"HTTP://Host/x", "http", 80, "//Host/x", false},
        // The first "http://" counts, wherever it stands.
        {"go to http://a.example/p", "a.example", 80, "/p", false},
        {"http://a.example/?next=https://b.example/", "a.example", 80, "/?next=https://b.example/",
         false},
        {"http://host:/p", "host", 80, "/p", false},
        {"http://host:12ab/p", "host", 12, "/p", false},
        {"https://Shop.Example/a b", "shop.example", 443, "/a b", true},
        {"https://shop.example:8443", "shop.example", 8443, "/", true},
        {"https://a.example/?next=http://b.example/", "a.example", 443, "/?next=http://b.example/",
         true},
        {"", "", 80, "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const AddressParts parts = splitAddress(c.address);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.secure, c.secure);
    }
}

TEST(AddressParts, ClientAddressEncodesWhatTheClientWouldRefuse) {
    AddressParts parts;
    parts.host = "gw.example";
    parts.port = 80;
    // A signed gateway query keeps its space (time stamp) and its GBK bytes as characters.
    parts.path = "/router/rest?timestamp=2013-06-18 09:05:07&q=\xD6\xD0&t=a\tb%20";
    EXPECT_EQ(clientAddress(parts),
              "http://gw.example:80/router/rest?timestamp=2013-06-18%2009:05:07&q=%D6%D0"
              "&t=a%09b%20");
    parts.secure = true;
    parts.port = 443;
    parts.path = "/#top";
    EXPECT_EQ(clientAddress(parts), "https://gw.example:443/%23top");
}

TEST(AddressParts, HostNamesThatTheClientTakesAsTheyStand) {
    for (const char* host : {"item.taobao.com", "127.0.0.1", "my_host-1", "\xD6\xD0.cn"}) {
        EXPECT_TRUE(isHostName(host)) << host;
    }
    for (const char* host : {"", "user@127.0.0.1", "host?x=1", "a b", "[::1", "h#x", "a\\b"}) {
        EXPECT_FALSE(isHostName(host)) << host;
    }
}

TEST(AddressParts, TypedShopTakesTheHostAfterEitherScheme) {
    struct Case {
        const char* address;
        bool secure;
        const char* host;
    };
    const Case cases[] = {
        {"http://shop1.example/", false, "shop1.example"},
        {"https://shop123456.taobao.com/", true, "shop123456.taobao.com"},
        {"HTTPS://Shop.Example:8443/index.htm", true, "Shop.Example:8443"},
        {"https:// shop.example /", true, "shop.example"},
        // The scheme that stands first counts.
        {"https://a.example/?next=http://b.example/", true, "a.example"},
        {"http://a.example/?next=https://b.example/", false, "a.example"},
        // No "/" after the host, or no scheme: no host.
        {"https://shop.example", true, ""},
        {"shop.example/", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const TypedShop shop = typedShop(c.address);
        EXPECT_EQ(shop.host, c.host);
        if (*c.host != '\0') {
            EXPECT_EQ(shop.secure, c.secure);
        }
    }
}

TEST(AddressParts, PasswordsAreNeverShown) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:pass@host:8080/vrenqo_api//app2.xml",
         "http://user:***@host:8080/vrenqo_api//app2.xml"},
        {"https://u:p:q@host/", "https://u:***@host/"},
        {"http://user@host/a", "http://user@host/a"},        // no password
        {"http://host/a?x=1:2@3", "http://host/a?x=1:2@3"},  // "@" after the host is path
        {"http://host:80/", "http://host:80/"},
        {"/home/me/options/app2.xml", "/home/me/options/app2.xml"},
    };
    for (const auto& [address, shown] : cases) {
        EXPECT_EQ(withoutPassword(address), shown) << address;
    }
}

}  // namespace
}  // namespace quill
