// The command line through proxies whose password travels in an address, proxies that fail
// the vendor's key file, and runs that can no longer succeed because of the connection.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/catalogue_items.h"
#include "support/program_run.h"
#include "support/proxy_process.h"
#include "support/sandbox_process.h"
#include "support/scoped_environment.h"
#include "support/scripted_http_server.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class ProxyPassword : public ::testing::Test {
  protected:
    ProxyPassword() : sandbox_({"--write-home", home_.path()}) {}

    test::ProgramResult collect(std::vector<std::string> extra = {},
                                const std::string& list = "sample-list.txt") {
        std::vector<std::string> arguments = {
            "--home", home_.path(),         "collect", "--list", home_.file(list),
            "--out",  home_.file("out.csv")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return test::runProgram(QUILLMOR_CLI_BIN, arguments);
    }
    void useProxySetting(const std::string& address, const std::string& user = {},
                         const std::string& password = {}) {
        home_.write("options/options.ini", "[PROXY]\r\nmode=2\r\naddress=" + address + "\r\nuser=" +
                                               user + "\r\npassword=" + password + "\r\n");
    }
    void setVendorBase(const std::string& base) {
        std::string endpoints = test::readFile(home_.file("options/endpoints.ini"));
        endpoints =
            std::regex_replace(endpoints, std::regex("vendor_base=[^\r]*"), "vendor_base=" + base);
        home_.write("options/endpoints.ini", endpoints);
    }
    // "http://seller:PASSWORD@127.0.0.1:PORT"
    static std::string withCredentials(const test::ProxyProcess& proxy,
                                       const std::string& credentials) {
        const std::string address = proxy.address();
        return address.substr(0, address.find("://") + 3) + credentials + "@" +
               address.substr(address.find("://") + 3);
    }
    // Everything the run left in its folder, for a password that must not be there.
    std::string filesWritten() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
            if (entry.is_regular_file()) {
                all += test::readFile(entry.path().string());
            }
        }
        return all;
    }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

// "s3c%72et" is "s3cret" percent-encoded, as an address carries a password's special bytes.
TEST_F(ProxyPassword, APasswordInTheAddressIsUsedDecodedAndNeverShown) {
    test::ProxyProcess login(test::ProxyKind::Http, "seller", "s3cret");
    const std::string right = withCredentials(login, "seller:s3c%72et");
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        std::string setting;  // options.ini's address, its user and password boxes empty
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"http_proxy", {{"http_proxy", right}}, "", {"--proxy", "system"}},
        {"all_proxy", {{"all_proxy", right}}, "", {"--proxy", "system"}},
        {"options.ini", {}, right, {}},
    };
    for (const Case& c : cases) {
        const test::ScopedEnvironment environment(c.environment);
        if (c.setting.empty()) {
            home_.write("options/options.ini", "");
        } else {
            useProxySetting(c.setting);
        }
        const int before = login.requestsFor("/router/rest");
        std::vector<std::string> extra = c.extra;
        extra.push_back("--replace");
        const test::ProgramResult run = collect(extra);
        EXPECT_EQ(run.exitStatus, 0) << c.name << "\n" << run.err;
        EXPECT_EQ((run.out + run.err).find("s3c"), std::string::npos) << c.name;
        EXPECT_GT(login.requestsFor("/router/rest"), before) << c.name;
    }

    // A wrong one is named masked in every line and file the run leaves (the keys from the
    // file, so that the items meet the proxy).
    setVendorBase("");
    useProxySetting(withCredentials(login, "seller:wr%6Fng"));
    const test::ProgramResult run = collect({"--replace"});
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(
        (run.out + run.err).find("代理服务器要求登录或密码不对：http://seller:***@127.0.0.1:"),
        std::string::npos)
        << run.out;
    const std::string everything = run.out + run.err + filesWritten();
    EXPECT_EQ(everything.find("wr%6Fng"), std::string::npos);
    EXPECT_EQ(everything.find("wrong"), std::string::npos);
}

// The vendor's key file through a proxy that fails says so and how, not that the keys were
// incomplete or that the server was slow; a server that answers nothing says it answered.
TEST_F(ProxyPassword, AKeyFileThatCannotComeSaysWhy) {
    test::ProxyProcess login(test::ProxyKind::Http, "seller", "s3cret");
    test::ProxyProcess socksLogin(test::ProxyKind::Socks5, "seller", "s3cret");
    test::ProxyProcess open(test::ProxyKind::Http);
    test::ScriptedHttpServer pagePretendingProxy(
        test::httpAnswer(200, "<html><body>Please log in to the network</body></html>",
                         {"Content-Type: text/html"}));
    test::ScriptedHttpServer emptyServer(test::httpAnswer(200, ""));
    const std::string vendor = sandbox_.vendorBase();
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::unusedPort()) + "/";
    struct Case {
        const char* name;
        std::string proxy;  // options.ini's manual address; empty: none
        std::string user;
        std::string password;
        std::string vendorBase;
        const char* said;
    };
    const Case cases[] = {
        {"HTTP proxy without a password", open.address(), "", "", vendor, ""},
        {"407", login.address(), "", "", vendor, "代理服务器要求登录或密码不对：http://127.0.0.1:"},
        {"wrong SOCKS password", socksLogin.address(), "seller", "wrong", vendor,
         "代理服务器要求登录或密码不对：socks5h://seller:***@127.0.0.1:"},
        {"the proxy's error status", open.address(), "", "", dead, "代理服务器答复HTTP状态 5"},
        {"an HTML page", pagePretendingProxy.address(), "", "", vendor,
         "得到的答复不是App参数列表（可能是代理服务器自己的网页）"},
        {"an empty answer", "", "", "", emptyServer.address("/"),
         "服务器答复了，但答复是空的，其中没有任何App参数"},
    };
    for (const Case& c : cases) {
        if (c.proxy.empty()) {
            home_.write("options/options.ini", "");
        } else {
            useProxySetting(c.proxy, c.user, c.password);
        }
        setVendorBase(c.vendorBase);
        const test::ProgramResult run = collect({"--replace"});
        if (*c.said == '\0') {
            EXPECT_EQ(run.exitStatus, 0) << c.name << "\n" << run.err;  // the proxies work
            continue;
        }
        EXPECT_EQ(run.exitStatus, 69) << c.name;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << "\n" << run.err;
        EXPECT_EQ(run.err.find("其中没有完整的App参数"), std::string::npos) << c.name;
        EXPECT_EQ(run.err.find("30秒内"), std::string::npos) << c.name;
        EXPECT_EQ(run.err.find("wrong"), std::string::npos) << c.name;
    }
}

// An item failure through an HTTP proxy that answered with an error status names the proxy.
TEST_F(ProxyPassword, AnErrorStatusThroughAnHttpProxyNamesIt) {
    test::ProxyProcess open(test::ProxyKind::Http);
    ASSERT_TRUE(sandbox_.setFaults("error500_items=*"));
    const test::ProgramResult run = collect({"--proxy", open.address()});
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_EQ(count(run.out + run.err,
                    "淘宝接口 答复HTTP状态 500（经代理服务器 " + open.address() + "）"),
              6)
        << run.out;
}

// Items that all fail on the proxy stop the run after the first few: the journal stays, and
// the same command continues once the password is right.
TEST_F(ProxyPassword, ARunWhoseFirstItemsAllFailOnTheConnectionStops) {
    test::ProxyProcess login(test::ProxyKind::Http, "seller", "s3cret");
    // The keys from the file: the run's own requests meet the proxy first.
    setVendorBase("");
    constexpr int kItems = 30;
    std::string list;
    int listed = 0;
    for (const auto& [id, facts] : test::catalogueItems(sandbox_)) {
        if (listed++ == kItems) {
            break;
        }
        list += "item " + id + "||" + id + "||" + facts.price + "||http://" + sandbox_.itemHost() +
                "/item.htm?id=" + id + "\r\n";
    }
    home_.write("long-list.txt", list);
    useProxySetting(login.address(), "seller", "wrong");
    const test::ProgramResult stopped = collect({}, "long-list.txt");
    EXPECT_EQ(stopped.exitStatus, 69) << stopped.err;
    const std::string said = stopped.out + stopped.err;
    EXPECT_EQ(count(stopped.err, "开头的宝贝都因同一个网络原因失败"), 1) << stopped.err;
    EXPECT_NE(stopped.err.find("淘宝接口 代理服务器要求登录或密码不对：http://seller:***@"),
              std::string::npos)
        << stopped.err;
    // The ten and those the other workers had begun; never the whole list.
    EXPECT_LT(count(said, "  失败原因："), kItems / 2) << said;
    EXPECT_EQ(said.find("wrong"), std::string::npos);
    EXPECT_FALSE(test::fileExists(home_.file("out.csv")));
    EXPECT_TRUE(test::fileExists(home_.file("out.csv.journal")));
    EXPECT_EQ(sandbox_.controlValue("calls.total"), "0");

    useProxySetting(login.address(), "seller", "s3cret");
    const test::ProgramResult continued = collect({}, "long-list.txt");
    EXPECT_EQ(continued.exitStatus, 0) << continued.err;
    EXPECT_TRUE(test::fileExists(home_.file("out.csv")));
}

}  // namespace
}  // namespace quill
