// Secure transfers through a TLS front of the sandbox (nghttpx): HTTP/2 where the program offers
// it (tests and the bench only) and the front takes it, HTTP/1.1 otherwise, the same items and
// pictures either way as over plain http; an item's pictures share one HTTP/2 connection; a
// certificate the program does not trust fails the transfer.
//
// The items have main and property pictures only: a description's pictures are taken from
// its http:// addresses alone, so over https they would stay links, not files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "support/proxy_process.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/tls_front.h"
#include "web/connection_cache.h"
#include "web/http2_offer.h"
#include "web/transfer_settings.h"
#include "web/trusted_certificates.h"
#include "web/url_read.h"

namespace quill {
namespace {

const std::vector<std::string> kItemArgs{"--items", "8", "--picture-shape", "3,2,0"};

int mainPort(const test::SandboxProcess& sandbox) {
    const std::string host = sandbox.itemHost();
    return std::stoi(host.substr(host.rfind(':') + 1));
}

// A sandbox whose pictures and gateway are reached through a TLS front of its main server.
struct SecureSandbox {
    explicit SecureSandbox(test::FrontProtocols protocols,
                           std::vector<std::string> extraArgs = kItemArgs)
        : frontPort(test::unusedPort()),
          sandbox(withPictureBase(std::move(extraArgs), frontPort)),
          front(frontPort, mainPort(sandbox), protocols) {}

    static std::vector<std::string> withPictureBase(std::vector<std::string> args, int port) {
        args.insert(args.end(), {"--picture-base", "https://127.0.0.1:" + std::to_string(port)});
        return args;
    }
    std::string gateway() const { return front.base() + "/router/rest?"; }

    int frontPort;
    test::SandboxProcess sandbox;
    test::TlsFront front;
};

// Every picture file's size and a digest of its bytes, in order, whatever its name.
std::vector<std::pair<std::intmax_t, std::size_t>> pictureBytes(
    const test::SandboxCollection& run) {
    std::vector<std::pair<std::intmax_t, std::size_t>> files;
    const std::string folder = run.target().pictureFolder;
    for (const auto& [path, size] : test::snapshotFolder(folder)) {
        if (size >= 0) {
            files.emplace_back(size, std::hash<std::string>{}(test::readFile(folder + "/" + path)));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Collected {
    std::map<std::string, test::CsvRecord> rows;
    std::vector<std::pair<std::intmax_t, std::size_t>> pictures;
};

Collected collect(test::SandboxCollection& run, int first, int last) {
    run.addCatalogueItems(first, last);
    EXPECT_TRUE(run.runToEnd());
    run.waitForWorkers();
    // The row's address of the item names the sandbox's mall server, another port each time.
    std::map<std::string, test::CsvRecord> rows = run.comparableRows();
    const std::string mall = run.endpoints().mallItemHost;
    for (auto& [id, row] : rows) {
        for (std::string& cell : row) {
            for (std::size_t at; (at = cell.find(mall)) != std::string::npos;) {
                cell.replace(at, mall.size(), "MALL");
            }
        }
    }
    return {rows, pictureBytes(run)};
}

// Names the cells that differ: a whole row is too long to read in a failure.
void expectSameRows(const std::map<std::string, test::CsvRecord>& rows,
                    const std::map<std::string, test::CsvRecord>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (const auto& [id, row] : expected) {
        const auto found = rows.find(id);
        ASSERT_NE(found, rows.end()) << id;
        ASSERT_EQ(found->second.size(), row.size()) << id;
        for (std::size_t column = 0; column < row.size(); ++column) {
            EXPECT_EQ(found->second[column], row[column]) << id << " column " << column;
        }
    }
}

TEST(Http2Front, ItemsOverHttpsAreWhatPlainHttpGives) {
    test::SandboxProcess plainSandbox(kItemArgs);
    test::SandboxCollection plainRun(plainSandbox);
    const Collected plain = collect(plainRun, 1, 8);
    ASSERT_EQ(plain.rows.size(), 8u);
    ASSERT_EQ(plain.pictures.size(), 8u * 5);

    struct Case {
        test::FrontProtocols protocols;
        bool offered;
        std::string carried;  // the protocol of every request
    };
    for (const Case& c : {Case{test::FrontProtocols::Http2AndHttp11, true, "h2"},
                          Case{test::FrontProtocols::Http11Only, true, "http/1.1"},
                          Case{test::FrontProtocols::Http2AndHttp11, false, "http/1.1"}}) {
        SCOPED_TRACE(c.carried + (c.offered ? " offered" : " not offered"));
        SecureSandbox secure(c.protocols);
        ScopedTrustedCaFile trust(secure.front.certificateFile());
        ScopedHttp2Offer offer(c.offered);
        test::SandboxCollection run(secure.sandbox);
        run.setGateway(secure.gateway());
        const Collected overTls = collect(run, 1, 8);
        expectSameRows(overTls.rows, plain.rows);
        EXPECT_EQ(overTls.pictures, plain.pictures);
        const std::map<std::string, int> requests = secure.front.requestsByProtocol();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests.begin()->first, c.carried);
        // Every gateway call and every picture went through the front.
        EXPECT_GE(requests.begin()->second, 8 + static_cast<int>(plain.pictures.size()));
    }
}

// The gateway is called on its own host (plain http here), as on the real network: the
// pictures start at once with no connection to their host yet.
TEST(Http2Front, AnItemsPicturesShareOneHttp2Connection) {
    struct Case {
        test::FrontProtocols protocols;
        int fewest, most;  // connections the item's six pictures came over
    };
    for (const Case& c : {Case{test::FrontProtocols::Http2AndHttp11, 1, 1},
                          Case{test::FrontProtocols::Http11Only, 2, 6}}) {
        SecureSandbox secure(c.protocols, {"--items", "4", "--picture-shape", "6,0,0"});
        ScopedTrustedCaFile trust(secure.front.certificateFile());
        ScopedHttp2Offer offer(true);
        test::SandboxCollection run(secure.sandbox);
        const Collected item = collect(run, 1, 1);
        ASSERT_EQ(item.rows.size(), 1u);
        ASSERT_EQ(item.pictures.size(), 6u);
        int total = 0;
        for (const auto& [protocol, count] : secure.front.requestsByProtocol()) {
            total += count;
        }
        EXPECT_EQ(total, 6);
        EXPECT_GE(secure.front.connections(), c.fewest);
        EXPECT_LE(secure.front.connections(), c.most);
    }
}

TEST(Http2Front, ACertificateNotTrustedFailsTheTransfer) {
    SecureSandbox secure(test::FrontProtocols::Http2AndHttp11);
    const std::string picture = secure.front.base() + "/no-such-picture.jpg";
    ConnectionCache connections;
    for (ConnectionCache* cache : {&connections, static_cast<ConnectionCache*>(nullptr)}) {
        TransferOutcome outcome;
        EXPECT_TRUE(urlRead(picture, {}, &outcome, cache).empty());
        EXPECT_TRUE(outcome.secureChannelFailed);
        EXPECT_FALSE(outcome.answered());
    }
    EXPECT_EQ(secure.front.connections(), 0);

    // A run says so for the item, as for any other gateway it cannot talk to.
    test::SandboxCollection run(secure.sandbox);
    run.setGateway(secure.gateway());
    run.addCatalogueItems(1, 1);
    ASSERT_TRUE(run.runToEnd());
    run.waitForWorkers();
    EXPECT_TRUE(run.csvRows().empty());
    EXPECT_GE(run.linesContaining("SSL peer certificate"), 1);
}

TEST(Http2Front, Http2GoesThroughAnHttpProxysTunnel) {
    SecureSandbox secure(test::FrontProtocols::Http2AndHttp11);
    ScopedTrustedCaFile trust(secure.front.certificateFile());
    ScopedHttp2Offer offer(true);
    test::ProxyProcess proxy(test::ProxyKind::Http);
    ScopedProxyChoice viaProxy(ProxyChoice{ProxyMode::Manual, proxy.address(), {}, {}});
    test::SandboxCollection run(secure.sandbox);
    run.setGateway(secure.gateway());
    const Collected items = collect(run, 1, 2);
    EXPECT_EQ(items.rows.size(), 2u);
    const std::map<std::string, int> requests = secure.front.requestsByProtocol();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.begin()->first, "h2");
    EXPECT_GE(proxy.requestsFor("CONNECT 127.0.0.1:" + std::to_string(secure.frontPort)), 1);
}

}  // namespace
}  // namespace quill
