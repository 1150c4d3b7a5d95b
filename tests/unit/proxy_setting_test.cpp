#include "settings/proxy_setting.h"

#include <gtest/gtest.h>

#include <map>

#include "settings/options_file.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "web/transfer_settings.h"

namespace quill {
namespace {

using test::readFile;

TEST(ProxySetting, SavedBesideTheOtherSettingsInASectionOfItsOwn) {
    test::TempFolder folder;
    const std::string before = "[DL_PIC]\r\ndownload=真\r\n[SAVE]\ntype=4\r\n";
    folder.write("options/options.ini", before);
    const std::string ini = optionsFilePath(folder.path());

    // No proxy and no section yet: the file is left as it was, byte for byte.
    EXPECT_EQ(saveProxySetting(ini, {}), std::nullopt);
    EXPECT_EQ(readFile(ini), before);

    const ProxyChoice manual{ProxyMode::Manual, "socks5h://127.0.0.1:1080", "me", "p@ss w"};
    EXPECT_EQ(saveProxySetting(ini, manual), std::nullopt);
    const std::string saved = readFile(ini);
    EXPECT_EQ(saved.substr(0, before.size() + 1), "[DL_PIC]\r\ndownload=真\r\n[SAVE]\r\ntype=4\r\n")
        << "only the section is added (line ends made CR LF, as every save does)";
    EXPECT_TRUE(
        saved.ends_with("[PROXY]\r\nmode=2\r\naddress=socks5h://127.0.0.1:1080\r\n"
                        "user=me\r\npassword=p@ss w\r\n"));
    EXPECT_EQ(loadProxySetting(ini), manual);

    // Back to none: the section stays, saying so.
    EXPECT_EQ(saveProxySetting(ini, {ProxyMode::None, {}, {}, {}}), std::nullopt);
    EXPECT_EQ(loadProxySetting(ini), ProxyChoice{});
    EXPECT_NE(readFile(ini).find("mode=0"), std::string::npos);

    // A bad address is refused and nothing is written.
    const std::string kept = readFile(ini);
    EXPECT_EQ(saveProxySetting(ini, {ProxyMode::Manual, "127.0.0.1", {}, {}}),
              (Problem{ProblemCode::ProxyAddressInvalid, "127.0.0.1"}));
    EXPECT_EQ(readFile(ini), kept);
}

TEST(ProxySetting, ModesReadFromTheFile) {
    struct Case {
        const char* content;
        ProxyMode mode;
    };
    const Case cases[] = {
        {"", ProxyMode::None},
        {"[PROXY]\r\nmode=1\r\n", ProxyMode::System},
        {"[proxy]\r\nMODE = 2\r\n", ProxyMode::Manual},
        {"[PROXY]\r\nmode=3\r\n", ProxyMode::None},
        {"[PROXY]\r\nmode=system\r\n", ProxyMode::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readProxySetting(c.content).mode, c.mode) << c.content;
    }
}

TEST(ProxySetting, AddressesTheClientCanUse) {
    struct Case {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true},
        {"  HTTP://proxy.example.com:3128/ ", true},
        {"socks5://[::1]:1080", true},
        {"socks5h://localhost:1", true},
        {"127.0.0.1:8080", false},                 // which protocol?
        {"https://proxy.example.com:443", false},  // TLS to the proxy is not offered
        {"socks4://127.0.0.1:1080", false},
        {"http://127.0.0.1", false},  // a port must be named
        {"http://127.0.0.1:0", false},
        {"http://127.0.0.1:65536", false},
        {"http://127.0.0.1:80x", false},
        {"http://me:pw@127.0.0.1:8080", false},  // credentials have boxes of their own
        {"http://:8080", false},
        {"http://proxy/x:8080", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isProxyAddress(c.address), c.usable) << c.address;
    }
}

TEST(ProxySetting, CommandLineValue) {
    EXPECT_EQ(proxyFromArgument("none"), ProxyChoice{});
    EXPECT_EQ(proxyFromArgument("system"), (ProxyChoice{ProxyMode::System, {}, {}, {}}));
    EXPECT_EQ(proxyFromArgument("http://127.0.0.1:8080"),
              (ProxyChoice{ProxyMode::Manual, "http://127.0.0.1:8080", {}, {}}));
    EXPECT_EQ(proxyFromArgument("socks5h://me:a:b@127.0.0.1:1080"),
              (ProxyChoice{ProxyMode::Manual, "socks5h://127.0.0.1:1080", "me", "a:b"}));
    EXPECT_EQ(proxyFromArgument("http://me%40shop:p%3Ass@127.0.0.1:8080"),
              (ProxyChoice{ProxyMode::Manual, "http://127.0.0.1:8080", "me@shop", "p:ss"}));
    EXPECT_EQ(proxyFromArgument("direct"), std::nullopt);
    EXPECT_EQ(proxyFromArgument("127.0.0.1:8080"), std::nullopt);
}

// Credentials written into an address (the environment's, or options.ini's with its own
// boxes empty) reach the client decoded in their own fields, and the address the host alone.
TEST(ProxySetting, CredentialsInTheAddressAreTakenOutDecodedAndMasked) {
    struct Case {
        const char* name;
        ProxyChoice choice;
        std::map<std::string, std::string> environment;
        ProxyRoute route;  // shown compared as a whole
    };
    const Case cases[] = {
        {"environment",
         {ProxyMode::System, {}, {}, {}},
         {{"http_proxy", "http://seller:s%40cr%3At@127.0.0.1:8888/"}},
         {"http://127.0.0.1:8888/", "seller", "s@cr:t", "http://seller:***@127.0.0.1:8888/"}},
        {"environment without a scheme",
         {ProxyMode::System, {}, {}, {}},
         {{"all_proxy", "me:pw@proxy.lan:3128"}},
         {"proxy.lan:3128", "me", "pw", "me:***@proxy.lan:3128"}},
        {"environment, an unencoded @ in the password",
         {ProxyMode::System, {}, {}, {}},
         {{"http_proxy", "socks5h://me:p@ss@127.0.0.1:1080"}},
         {"socks5h://127.0.0.1:1080", "me", "p@ss", "socks5h://me:***@127.0.0.1:1080"}},
        {"options.ini's address, boxes empty",
         {ProxyMode::Manual, "http://seller:s3cret@127.0.0.1:8888", {}, {}},
         {},
         {"http://127.0.0.1:8888", "seller", "s3cret", "http://seller:***@127.0.0.1:8888"}},
        {"the boxes win",
         {ProxyMode::Manual, "http://old:gone@127.0.0.1:8888", "seller", "s3cret"},
         {},
         {"http://127.0.0.1:8888", "seller", "s3cret", "http://seller:***@127.0.0.1:8888"}},
        {"no credentials",
         {ProxyMode::System, {}, {}, {}},
         {{"http_proxy", "http://127.0.0.1:8888"}},
         {"http://127.0.0.1:8888", "", "", "http://127.0.0.1:8888"}},
    };
    for (const Case& c : cases) {
        const test::ScopedEnvironment environment(c.environment);
        TransferSettings settings;
        settings.proxy = c.choice;
        const ProxyRoute route = proxyRoute(settings, "http://shop.example/x");
        EXPECT_EQ(route.address, c.route.address) << c.name;
        EXPECT_EQ(route.userName, c.route.userName) << c.name;
        EXPECT_EQ(route.password, c.route.password) << c.name;
        EXPECT_EQ(route.shown, c.route.shown) << c.name;
    }
}

TEST(ProxySetting, CredentialsWrittenIntoTheFilesAddressReadIntoTheirFields) {
    EXPECT_EQ(readProxySetting("[PROXY]\r\nmode=2\r\naddress=http://seller:s3c%72et@127.0.0.1:8888"
                               "\r\nuser=\r\npassword=\r\n"),
              (ProxyChoice{ProxyMode::Manual, "http://127.0.0.1:8888", "seller", "s3cret"}));
    // Filled entries are the page's own: the address stays as written.
    EXPECT_EQ(readProxySetting("[PROXY]\r\nmode=2\r\naddress=http://a:b@h:1\r\nuser=me\r\n"),
              (ProxyChoice{ProxyMode::Manual, "http://a:b@h:1", "me", ""}));
}

TEST(ProxySetting, ShownWithoutItsPassword) {
    EXPECT_EQ(shownProxy("http://127.0.0.1:8080", "", ""), "http://127.0.0.1:8080");
    EXPECT_EQ(shownProxy("http://127.0.0.1:8080", "me", "secret"), "http://me:***@127.0.0.1:8080");
    EXPECT_EQ(shownProxy("socks5h://h:1", "me", ""), "socks5h://me@h:1");
}

}  // namespace
}  // namespace quill
