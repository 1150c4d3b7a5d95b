// Every kind of request the program makes, through real proxies (tinyproxy for HTTP, with and
// without a password; microsocks for SOCKS5), the environment's, or none: each reaches the
// sandbox through the proxy exactly when the setting says so, as the proxy's own log shows.
// And what the seller is told when the proxy is down or refuses the credentials.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <regex>

#include "common/gbk_text.h"
#include "gateway/credential_loader.h"
#include "intake/page_walk.h"
#include "support/program_run.h"
#include "support/proxy_process.h"
#include "support/sandbox_process.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "web/connection_cache.h"
#include "web/http_fetch.h"
#include "web/transfer_settings.h"
#include "web/url_read.h"
#include "web/url_read_queue.h"

namespace quill {
namespace {

using test::ScopedEnvironment;

// "http://127.0.0.1:PORT/..." with its host and port as "127.0.0.1:PORT".
std::string hostPort(const std::string& address) {
    const std::size_t start = address.find("://") + 3;
    return address.substr(start, address.find('/', start) - start);
}

// One kind of request, made the way its caller makes it; true when an answer came.
struct RequestKind {
    const char* name;
    std::string address;  // what it asks for; its path (or host:port) shows in a proxy's log
    std::function<bool(const std::string& address)> make;
};

std::vector<RequestKind> requestKinds(const test::SandboxProcess& sandbox) {
    const auto picture = [](const std::string& address) {
        // As an item's pictures go: queued on the worker's kept connections.
        ConnectionCache connections;
        UrlReadQueue queue(connections, 6, {}, {[] { return true; }, [] { return true; }});
        queue.add(address);
        TransferOutcome outcome;
        queue.take(address, outcome);
        return outcome.answered();
    };
    const std::string localBase = "http://localhost:" + hostPort(sandbox.base()).substr(10) + "/";
    return {
        {"gateway", sandbox.gateway() + "method=taobao.item.get",
         [](const std::string& address) {
             ConnectionCache connections;
             HttpFetchOptions options;
             options.connections = &connections;
             TransferOutcome outcome;
             options.outcome = &outcome;
             httpFetch(address, options);
             return outcome.answered();
         }},
        {"picture", sandbox.base() + "taobao/bao/uploaded/i1/proxy_main.jpg", picture},
        {"description picture", sandbox.base() + "img/foreign/proxy_description.jpg", picture},
        {"walk page", sandbox.shop("putong") + "search.htm?&pageNum=1",
         [](const std::string& address) { return !fetchWebPage(address, {}).text.empty(); }},
        {"vendor credentials", sandbox.vendorBase() + "/app2.xml",
         [&sandbox](const std::string&) {
             Endpoints endpoints;
             endpoints.vendorServerBase = sandbox.vendorBase();
             return !loadCredentials(endpoints, "/nonexistent").entries.empty();
         }},
        // By name, not number: the environment's no_proxy names this host alone.
        {"news page", localBase + "news.html",
         [](const std::string& address) { return !httpFetch(address).empty(); }},
    };
}

TEST(Proxy, EveryKindOfRequestTakesTheProxyTheSettingNames) {
    test::SandboxProcess sandbox;
    test::ProxyProcess http(test::ProxyKind::Http);
    test::ProxyProcess login(test::ProxyKind::Http, "seller", "s3cret");
    test::ProxyProcess socks(test::ProxyKind::Socks5);
    const std::vector<RequestKind> kinds = requestKinds(sandbox);

    struct Setting {
        const char* name;
        ProxyChoice choice;
        std::map<std::string, std::string> environment;
        test::ProxyProcess* through;  // the proxy the requests should pass
        const char* directHost;       // a host the requests to which go direct
    };
    const Setting settings[] = {
        // The environment names a proxy, and "none" ignores it.
        {"none", {}, {{"http_proxy", http.address()}, {"all_proxy", http.address()}}, &http, "*"},
        {"manual http", {ProxyMode::Manual, http.address(), {}, {}}, {}, &http, ""},
        {"manual http with password",
         {ProxyMode::Manual, login.address(), "seller", "s3cret"},
         {},
         &login,
         ""},
        {"socks5h", {ProxyMode::Manual, socks.address(), {}, {}}, {}, &socks, ""},
        {"system",
         {ProxyMode::System, {}, {}, {}},
         {{"http_proxy", http.address()}, {"no_proxy", "localhost"}},
         &http,
         "localhost"},
    };
    for (const Setting& setting : settings) {
        const ScopedEnvironment environment(setting.environment);
        const ScopedProxyChoice proxy(setting.choice);
        for (const RequestKind& kind : kinds) {
            const std::string seen = setting.through == &socks
                                         ? hostPort(kind.address)
                                         : kind.address.substr(kind.address.find('/', 8));
            const int before = setting.through->requestsFor(seen);
            EXPECT_TRUE(kind.make(kind.address)) << setting.name << ": " << kind.name;
            const std::string host = hostPort(kind.address).substr(0, 9);
            const bool direct =
                std::string_view(setting.directHost) == "*" || (host == setting.directHost);
            EXPECT_EQ(setting.through->requestsFor(seen) > before, !direct)
                << setting.name << ": " << kind.name << "\n"
                << setting.through->log();
        }
    }
}

// A connection kept from before a change of setting does not carry the next request.
TEST(Proxy, AChangeCountsFromTheNextRequestOnKeptConnections) {
    test::SandboxProcess sandbox;
    test::ProxyProcess http(test::ProxyKind::Http);
    const std::string page = sandbox.base() + "news.html";
    ASSERT_TRUE(sandbox.setFaults("reset_counts=1"));
    ConnectionCache connections;
    HttpFetchOptions options;
    options.connections = &connections;
    ASSERT_FALSE(httpFetch(page, options).empty());
    {
        const ScopedProxyChoice proxy({ProxyMode::Manual, http.address(), {}, {}});
        ASSERT_FALSE(httpFetch(page, options).empty());
        EXPECT_EQ(http.requestsFor("/news.html"), 1);
    }
    ASSERT_FALSE(httpFetch(page, options).empty());
    EXPECT_EQ(http.requestsFor("/news.html"), 1) << "back to direct";
    EXPECT_EQ(sandbox.controlValue("connections.total"), "3")
        << "direct, the proxy's own, direct again: none reused across a change";
}

// The reasons a proxy's failure gives, for each way the proxy can fail a request.
TEST(Proxy, FailuresNameTheProxy) {
    test::SandboxProcess sandbox;
    test::ProxyProcess login(test::ProxyKind::Http, "seller", "s3cret");
    test::ProxyProcess socksLogin(test::ProxyKind::Socks5, "seller", "s3cret");
    const int dead = test::unusedPort();
    const std::string https = "https://127.0.0.1:" + hostPort(sandbox.base()).substr(10) + "/";
    struct Case {
        const char* name;
        ProxyChoice choice;
        std::string address;
        TransferEnd end;
        const char* shown;
    };
    const std::string gone = "http://127.0.0.1:" + std::to_string(dead);
    const Case cases[] = {
        {"down",
         {ProxyMode::Manual, gone, {}, {}},
         sandbox.base(),
         TransferEnd::ProxyUnreachable,
         ""},
        {"no password",
         {ProxyMode::Manual, login.address(), {}, {}},
         sandbox.base(),
         TransferEnd::ProxyRefusedLogin,
         ""},
        {"wrong password",
         {ProxyMode::Manual, login.address(), "seller", "wrong"},
         sandbox.base(),
         TransferEnd::ProxyRefusedLogin,
         "seller:***@"},
        {"wrong password, tunnelled",
         {ProxyMode::Manual, login.address(), "seller", "wrong"},
         https,
         TransferEnd::ProxyRefusedLogin,
         "seller:***@"},
        {"socks wrong password",
         {ProxyMode::Manual, socksLogin.address(), "seller", "wrong"},
         sandbox.base(),
         TransferEnd::ProxyRefusedLogin,
         "seller:***@"},
        {"target down",
         {ProxyMode::Manual, socksLogin.address(), "seller", "s3cret"},
         gone + "/",
         TransferEnd::ProxyCannotReachTarget,
         "seller:***@"},
        {"target down, tunnelled",
         {ProxyMode::Manual, login.address(), "seller", "s3cret"},
         "https://127.0.0.1:" + std::to_string(dead) + "/",
         TransferEnd::ProxyCannotReachTarget,
         "seller:***@"},
    };
    for (const Case& c : cases) {
        const ScopedProxyChoice proxy(c.choice);
        TransferOutcome outcome;
        HttpFetchOptions options;
        options.outcome = &outcome;
        httpFetch(c.address, options);
        EXPECT_EQ(outcome.end, c.end) << c.name << ": " << outcome.detail;
        EXPECT_TRUE(outcome.transient()) << c.name;
        EXPECT_NE(outcome.proxy.find(c.shown), std::string::npos)
            << c.name << ": " << outcome.proxy;
        EXPECT_EQ(outcome.proxy.find("wrong"), std::string::npos) << c.name;
        EXPECT_EQ(outcome.proxy.find("s3cret"), std::string::npos) << c.name;

        TransferOutcome picture;
        urlRead(c.address, {}, &picture);
        EXPECT_EQ(picture.end, c.end) << c.name << " (picture)";
    }

    // An HTTP proxy forwarding a plain request answers for a target it cannot reach with an
    // error status of its own: the reason names it, and it is tried again like any 5xx.
    const ScopedProxyChoice proxy({ProxyMode::Manual, login.address(), "seller", "s3cret"});
    TransferOutcome outcome;
    HttpFetchOptions options;
    options.outcome = &outcome;
    httpFetch(gone + "/", options);
    EXPECT_TRUE(outcome.answered());
    EXPECT_TRUE(outcome.transient()) << outcome.httpStatus;
    const std::string reason = gbkToUtf8(transferReason(outcome));
    EXPECT_NE(reason.find("（经代理服务器 http://seller:***@127.0.0.1:"), std::string::npos)
        << reason;
    EXPECT_EQ(reason.find("s3cret"), std::string::npos);
}

class ProxyCli : public ::testing::Test {
  protected:
    ProxyCli() : sandbox_({"--write-home", home_.path()}) {}

    test::ProgramResult collect(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {
            "--home", home_.path(),         "collect", "--list", home_.file("sample-list.txt"),
            "--out",  home_.file("out.csv")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return test::runProgram(QUILLMOR_CLI_BIN, arguments);
    }
    void useProxySetting(const std::string& address, const std::string& user,
                         const std::string& password) {
        home_.write("options/options.ini", "[PROXY]\r\nmode=2\r\naddress=" + address + "\r\nuser=" +
                                               user + "\r\npassword=" + password + "\r\n");
    }
    // Credentials from options/app2.xml: start-up needs no request, so the run's own show.
    void credentialsFromFile() {
        std::string endpoints = test::readFile(home_.file("options/endpoints.ini"));
        endpoints = std::regex_replace(endpoints, std::regex("vendor_base=[^\r]*"), "vendor_base=");
        home_.write("options/endpoints.ini", endpoints);
    }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

TEST_F(ProxyCli, ARunWithItsProxyDownFailsAtOnceWithOneMessage) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::unusedPort());
    useProxySetting(dead, "seller", "s3cret");
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{},
          {"--proxy", "http://seller:s3cret@127.0.0.1:" + dead.substr(dead.rfind(':') + 1)}}) {
        const test::ProgramResult run = collect(extra);
        EXPECT_EQ(run.exitStatus, 68) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("代理服务器无法连接：http://seller:***@127.0.0.1:"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
        EXPECT_EQ(sandbox_.controlValue("requests.total"), "0");
    }
    // The walk of "add" as well.
    const test::ProgramResult add = test::runProgram(
        QUILLMOR_CLI_BIN, {"--home", home_.path(), "add", "--mode", "shop", "--list",
                           home_.file("list.txt"), sandbox_.shop("putong")});
    EXPECT_EQ(add.exitStatus, 68) << add.err;
    EXPECT_EQ(add.err.find("s3cret"), std::string::npos);
}

TEST_F(ProxyCli, RefusedCredentialsAreEachItemsReasonAndNoPasswordIsPrinted) {
    test::ProxyProcess login(test::ProxyKind::Http, "seller", "s3cret");
    credentialsFromFile();
    struct Case {
        const char* user;
        const char* password;
    };
    for (const Case c : {Case{"", ""}, Case{"seller", "wrong"}}) {
        useProxySetting(login.address(), c.user, c.password);
        const test::ProgramResult run = collect({"--replace"});
        EXPECT_EQ(run.exitStatus, 2) << run.err;
        const std::string log = run.out + run.err;
        EXPECT_NE(log.find("代理服务器要求登录或密码不对：http://" +
                           std::string(*c.user ? "seller:***@" : "") + "127.0.0.1:"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("wrong"), std::string::npos);
        EXPECT_EQ(sandbox_.controlValue("calls.total"), "0") << "nothing got past the proxy";
    }
    // The right ones: every item through the proxy, the run as without one.
    useProxySetting(login.address(), "seller", "s3cret");
    const test::ProgramResult run = collect({"--replace"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_GT(login.requestsFor("/router/rest"), 0);
    EXPECT_GT(login.requestsFor("/taobao/"), 0);
    EXPECT_EQ((run.out + run.err).find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace quill
