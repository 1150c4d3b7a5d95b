#include "sandbox_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include <httplib.h>

#include "catalogue.h"
#include "common/gbk_text.h"
#include "front_pages.h"
#include "gateway_service.h"
#include "market_pages.h"
#include "picture_bytes.h"
#include "query_text.h"

namespace quill::sandbox {
namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kHtmlType = "text/html; charset=GBK";
constexpr const char* kLoginPath = "/member/login.jhtml";
constexpr const char* kTextType = "text/plain; charset=utf-8";

// Set on the pool thread that starts serving a connection, cleared by its first request.
thread_local bool tNewConnection = false;

class ListeningServer : public httplib::Server {
  public:
    // The library listens with an accept queue of 5; a burst of workers, walkers and picture
    // downloads would see refused connections and retry a second later. A test of that burst
    // asks for a short queue.
    void setBacklog(int backlog) { ::listen(svr_sock_, backlog); }

    // Connections the kernel holds for this server, not yet accepted.
    int waitingConnections() const {
        tcp_info info{};
        socklen_t length = sizeof info;
        // For a listening socket the kernel reports its accept queue's length as unacked.
        if (getsockopt(svr_sock_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
            return 0;
        }
        return static_cast<int>(info.tcpi_unacked);
    }
};

// Hands the connections of every server to one pool. Shutting a server's queue down does
// nothing: the pool is shut down once, after every server has stopped.
class SharedQueue : public httplib::TaskQueue {
  public:
    SharedQueue(httplib::TaskQueue& pool, const ListeningServer& server, FaultSwitches& faults)
        : pool_(pool), server_(server), faults_(faults) {}
    // Each task serves one accepted connection, all its requests, on one pool thread. Called by
    // the accept loop right after an accept: the one accepted and those still queued behind it
    // waited together.
    void enqueue(std::function<void()> fn) override {
        faults_.noteWaitingConnections(server_.waitingConnections() + 1);
        pool_.enqueue([fn = std::move(fn)] {
            tNewConnection = true;
            fn();
        });
    }
    void shutdown() override {}

  private:
    httplib::TaskQueue& pool_;
    const ListeningServer& server_;
    FaultSwitches& faults_;
};

void reply(httplib::Response& res, int status, const std::string& body, const char* type) {
    res.status = status;
    res.set_content(body, type);
}

std::string_view pictureType(PictureFormat format) {
    switch (format) {
        case PictureFormat::Jpeg:
            return "image/jpeg";
        case PictureFormat::Png:
            return "image/png";
        case PictureFormat::Gif:
            return "image/gif";
    }
    return "application/octet-stream";
}

// A paced body goes out in slices this far apart.
constexpr std::chrono::milliseconds kSlice{50};

// Sends the body in slices of 50 ms worth of bytes at that rate, as a slow line would. Answers
// that stream their own body (the cut connection) are left alone.
void paceBody(httplib::Response& res, int kibPerSecond, const FaultSwitches& faults) {
    if (res.body.empty()) {
        return;
    }
    const std::size_t sliceBytes = std::max<std::size_t>(
        1, static_cast<std::size_t>(kibPerSecond) * 1024 * kSlice.count() / 1000);
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.set_content_provider(body->size(), type,
                             [body, sliceBytes, &faults](std::size_t offset, std::size_t length,
                                                         httplib::DataSink& sink) {
                                 const std::size_t count = std::min(length, sliceBytes);
                                 if (!sink.write(body->data() + offset, count)) {
                                     return false;
                                 }
                                 faults.paceSlice(kSlice);
                                 return true;
                             });
}

// Sends the body a byte every half second, as a server that keeps a connection alive with
// next to nothing would.
void dripBody(httplib::Response& res, const FaultSwitches& faults) {
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.set_content_provider(
        body->size(), type,
        [body, &faults](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (!sink.write(body->data() + offset, 1)) {
                return false;
            }
            faults.paceSlice(std::chrono::milliseconds(500));
            return true;
        });
}

int pageNumber(const QueryPairs& query) {
    const std::string* text = findValue(query, "pageNum");
    if (text == nullptr || text->empty() || text->size() > 6) {
        return 1;
    }
    int page = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') {
            return 1;
        }
        page = page * 10 + (c - '0');
    }
    return page;
}

}  // namespace

struct SandboxServer::State {
    SandboxConfig config;
    FaultSwitches faults;
    std::unique_ptr<httplib::ThreadPool> pool;
    std::vector<std::unique_ptr<ListeningServer>> servers;  // main, mall, then the shops
    std::vector<std::thread> listeners;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<GatewayService> gateway;
    std::vector<std::pair<std::string, std::string>> addresses;
    std::map<std::string, std::string> shopAddresses;
    std::string mainHost;
    bool serving = false;

    ListeningServer& mainServer() { return *servers[0]; }

    void handleMain(const httplib::Request& req, httplib::Response& res);
    void handleMall(const httplib::Request& req, httplib::Response& res);
    void handleShop(const Shop& shop, const httplib::Request& req, httplib::Response& res);
    void handlePicture(const std::string& path, httplib::Response& res);
    // Answers in place of a search page when a walk fault hits it; false: the page is due.
    bool walkPageFaulted(WalkPageFault fault, httplib::Response& res);
    void handleControl(const httplib::Request& req, httplib::Response& res);
    std::string indexText() const;
};

void SandboxServer::State::handleMain(const httplib::Request& req, httplib::Response& res) {
    const std::string path = targetPath(req.target);
    if (path == "/control" || path == "/control/catalogue") {
        handleControl(req, res);  // never delayed: tests flip switches through it
        return;
    }
    faults.addLatency();
    if (req.method != "GET" && req.method != "HEAD") {
        reply(res, 405, "method not allowed\n", kTextType);
        return;
    }
    if (path == "/router/rest") {
        GatewayReply answer = gateway->answer(req.target);
        res.status = answer.status;
        res.set_content(answer.body, answer.contentType.c_str());
    } else if (path == "/vrenqo_api/app2.xml" || path == "/vrenqo_api//app2.xml") {
        const FaultSettings settings = faults.settings();
        std::string list = settings.vendorEmpty ? std::string{} : app2Xml(config.credentials);
        if (settings.vendorIncomplete && !list.empty()) {
            const std::string broken =
                "  <app appkey=\"nosecret\" />\r\n  <app appkey=\"\" appsecret=\"orphan\" />\r\n";
            list.insert(list.find("<apps>\r\n") + 8, broken);
        }
        reply(res, 200, list, "text/xml");
        if (settings.vendorDrip && !list.empty()) {
            dripBody(res, faults);
        }
    } else if (path == kLoginPath) {
        reply(res, 200, verificationPage(), "text/html; charset=utf-8");
    } else if (path == "/news.html") {
        reply(res, 200, vendorNewsPage(), kHtmlType);
    } else if (path == "/vrenqohelp.html") {
        reply(res, 200, vendorHelpPage(), kHtmlType);
    } else if (path == "/item.htm") {
        const QueryPairs query = targetQuery(req.target);
        const std::string* id = findValue(query, "id");
        const CatalogueItem* item = id ? catalogue->findItem(*id) : nullptr;
        item ? reply(res, 200, itemPage(*item, false, faults.settings().hostileNames), kHtmlType)
             : reply(res, 404, missingItemPage(), kHtmlType);
    } else if (path.rfind("/taobao/", 0) == 0 || path.rfind("/img/", 0) == 0) {
        handlePicture(path, res);
    } else if (path == "/") {
        reply(res, 200, indexText(), kTextType);
    } else {
        reply(res, 404, "not found\n", kTextType);
    }
}

void SandboxServer::State::handleMall(const httplib::Request& req, httplib::Response& res) {
    faults.addLatency();
    const std::string path = targetPath(req.target);
    const QueryPairs query = targetQuery(req.target);
    const std::string* id = findValue(query, "id");
    const CatalogueItem* item =
        path == "/item.htm" && id != nullptr ? catalogue->findItem(*id) : nullptr;
    item ? reply(res, 200, itemPage(*item, true, faults.settings().hostileNames), kHtmlType)
         : reply(res, 404, missingItemPage(), kHtmlType);
}

void SandboxServer::State::handleShop(const Shop& shop, const httplib::Request& req,
                                      httplib::Response& res) {
    faults.addLatency();
    const std::string path = targetPath(req.target);
    const QueryPairs query = targetQuery(req.target);
    const std::vector<ShopEntry>* entries = nullptr;
    std::string categoryKey;
    if (path == "/" || path == "/index.htm" || path == "/shop/view_shop.htm") {
        reply(res, 200, shopHomePage(shop), kHtmlType);
        return;
    }
    if (path == "/search.htm") {
        const std::string* catId = findValue(query, "catId");
        const std::string* scid = findValue(query, "scid");
        if (catId != nullptr) {
            categoryKey = *catId;
        } else if (scid != nullptr) {
            categoryKey = *scid;
        }
        if (categoryKey.empty()) {
            entries = &shop.entries;
        }
    } else if (path.rfind("/category-", 0) == 0 && path.size() > 14 &&
               path.compare(path.size() - 4, 4, ".htm") == 0) {
        categoryKey = path.substr(10, path.size() - 14);
    } else {
        reply(res, 404, missingItemPage(), kHtmlType);
        return;
    }
    if (findValue(query, "pageNum") != nullptr &&
        walkPageFaulted(faults.walkPageFault(req.target, pageNumber(query)), res)) {
        return;
    }
    static const std::vector<ShopEntry> kNothing;
    if (entries == nullptr) {
        entries = &kNothing;
        for (const auto& category : shop.categories) {
            if (category.key == categoryKey) {
                entries = &category.entries;
            }
        }
    }
    reply(res, 200,
          searchPage(shop, *entries, pageNumber(query), mainHost, faults.settings().hostileNames),
          kHtmlType);
}

bool SandboxServer::State::walkPageFaulted(WalkPageFault fault, httplib::Response& res) {
    switch (fault) {
        case WalkPageFault::None:
            return false;
        case WalkPageFault::Block:
            reply(res, 200, verificationPage(), "text/html; charset=utf-8");
            return true;
        case WalkPageFault::Login:
            res.status = 302;
            res.set_header("Location", "http://" + mainHost + kLoginPath + "?redirectURL=shop");
            return true;
        case WalkPageFault::Forbidden:
            reply(res, 403, "<html><body>403 Forbidden</body></html>\n", "text/html");
            return true;
        case WalkPageFault::Unavailable:
            reply(res, 503, unavailablePage(), "text/html");
            return true;
        case WalkPageFault::Stall:
            faults.stall();
            return false;
    }
    return false;
}

void SandboxServer::State::handlePicture(const std::string& path, httplib::Response& res) {
    // A Chinese file name may come as GBK (percent-encoded or raw) or as UTF-8.
    std::string gbkPath = path;
    const PictureEntry* entry = catalogue->findPicture(gbkPath);
    if (entry == nullptr && !isAscii(path)) {
        gbkPath = utf8ToGbk(path);
        entry = catalogue->findPicture(gbkPath);
    }
    if (entry == nullptr) {
        reply(res, 404, "not found\n", kTextType);
        return;
    }
    const FaultSettings settings = faults.settings();
    PictureFault fault = settings.pictureFault;
    if (!settings.pictureMatch.empty() && path.find(settings.pictureMatch) == std::string::npos &&
        gbkPath.find(settings.pictureMatch) == std::string::npos) {
        fault = PictureFault::None;
    }
    if (fault == PictureFault::Stall) {
        faults.stall();
    } else if (fault == PictureFault::NotFound) {
        reply(res, 404, "not found\n", kTextType);
        return;
    } else if (fault == PictureFault::LoginPage) {
        reply(res, 200, "<html><body>please log in</body></html>\n", "text/html");
        return;
    } else if (fault == PictureFault::Unavailable503Once && faults.firstPictureRequest(gbkPath)) {
        // Counted by the GBK path: either spelling of a Chinese name is the same picture.
        reply(res, 503, unavailablePage(), "text/html");
        return;
    }
    const std::string type(pictureType(entry->format));
    if (fault == PictureFault::Empty || entry->answersEmpty) {
        reply(res, 200, std::string{}, type.c_str());
        return;
    }
    auto body =
        std::make_shared<std::string>(pictureBytes(entry->format, gbkPath, config.pictureBytes));
    if (fault == PictureFault::Reset) {
        // Announce the whole length, send half, then cut the connection.
        res.set_content_provider(body->size(), type.c_str(),
                                 [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(body->data(), body->size() / 2);
                                     return false;
                                 });
        return;
    }
    reply(res, 200, *body, type.c_str());
}

void SandboxServer::State::handleControl(const httplib::Request& req, httplib::Response& res) {
    const std::string path = targetPath(req.target);
    if (path == "/control/catalogue") {
        reply(res, 200, catalogueListing(*catalogue, shopAddresses), kTextType);
        return;
    }
    if (req.method == "POST") {
        for (const auto& [name, value] : targetQuery(req.target)) {
            if (name == "reset_counts") {
                gateway->resetCounts();
                faults.resetRequestCount();
                continue;
            }
            if (const auto changed = gateway->changes().apply(name, value)) {
                if (!changed->empty()) {
                    reply(res, 400, *changed + "\n", kTextType);
                    return;
                }
                continue;
            }
            const std::string problem = faults.apply(name, value);
            if (!problem.empty()) {
                reply(res, 400, problem + "\n", kTextType);
                return;
            }
            if (name == "reset" || name == "call_limit") {
                gateway->resetCounts();
            }
        }
    } else if (req.method != "GET") {
        reply(res, 405, "method not allowed\n", kTextType);
        return;
    }
    reply(res, 200, faults.describe() + gateway->changes().describe() + gateway->describeCounts(),
          kTextType);
}

std::string SandboxServer::State::indexText() const {
    std::string text = "quillmor-sandbox\n\n";
    for (const auto& [name, value] : addresses) {
        text += name + "=" + value + "\n";
    }
    text += "\ncatalogue: /control/catalogue\nswitches and counters: /control\n";
    return text;
}

SandboxServer::SandboxServer(SandboxConfig config) : state_(std::make_unique<State>()) {
    state_->config = std::move(config);
}

SandboxServer::~SandboxServer() {
    stop();
}

FaultSwitches& SandboxServer::faults() {
    return state_->faults;
}

const Catalogue& SandboxServer::catalogue() const {
    return *state_->catalogue;
}

const SandboxConfig& SandboxServer::config() const {
    return state_->config;
}

const std::vector<std::pair<std::string, std::string>>& SandboxServer::addresses() const {
    return state_->addresses;
}

bool SandboxServer::start(std::string& error) {
    State& s = *state_;
    constexpr int kShopCount = 5;
    std::vector<int> ports;
    for (int i = 0; i < 2 + kShopCount; ++i) {
        auto server = std::make_unique<ListeningServer>();
        // The library's default, SO_REUSEPORT, would let a second sandbox share a fixed port
        // and take half of the first one's requests.
        // TCP_NODELAY, taken over by every accepted connection: on a kept connection the body
        // written after the header would otherwise wait for the client's delayed ACK, 40 ms
        // per answer.
        server->set_socket_options([](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        });
        int port = 0;
        if (s.config.port == 0) {
            port = server->bind_to_any_port(kHost);
        } else if (server->bind_to_port(kHost, s.config.port + i)) {
            port = s.config.port + i;
        }
        if (port <= 0) {
            error = "cannot bind 127.0.0.1:" +
                    (s.config.port == 0 ? std::string("0") : std::to_string(s.config.port + i));
            s.servers.clear();
            return false;
        }
        server->setBacklog(s.config.backlog);
        server->set_keep_alive_timeout(2);
        // A client that keeps its connections open keeps them for a whole run.
        server->set_keep_alive_max_count(100000);
        ports.push_back(port);
        s.servers.push_back(std::move(server));
    }
    s.pool = std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(s.config.threads));
    for (auto& server : s.servers) {
        server->new_task_queue = [pool = s.pool.get(), server = server.get(), &s] {
            return new SharedQueue(*pool, *server, s.faults);
        };
    }

    s.mainHost = std::string(kHost) + ":" + std::to_string(ports[0]);
    const std::string mallHost = std::string(kHost) + ":" + std::to_string(ports[1]);
    s.catalogue =
        std::make_unique<Catalogue>(s.config.seed, s.config.items, s.mainHost, s.config.shape);
    s.gateway = std::make_unique<GatewayService>(*s.catalogue, s.config.credentials,
                                                 s.config.timeWindowSeconds, s.faults);

    const std::string base = "http://" + s.mainHost + "/";
    s.addresses = {
        {"gateway", base + "router/rest?"},
        {"vendor_base", base + "vrenqo_api/"},
        {"item_host", s.mainHost},
        {"mall_item_host", mallHost},
        {"base", base},
        {"control", base + "control"},
    };

    const auto install = [&s](ListeningServer& server, auto handler) {
        server.set_pre_routing_handler(
            [handler, &s](const httplib::Request& req, httplib::Response& res) {
                // The first answer on a connection waits for its handshake; the control
                // path's connections are the test's own and never counted.
                const bool control = targetPath(req.target).rfind("/control", 0) == 0;
                if (std::exchange(tNewConnection, false) && !control) {
                    s.faults.addConnectionDelay();
                }
                handler(req, res);
                if (const int kibPerSecond = s.faults.settings().bandwidthKbps;
                    kibPerSecond > 0 && !control) {
                    paceBody(res, kibPerSecond, s.faults);
                }
                return httplib::Server::HandlerResponse::Handled;
            });
        server.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
                reply(res, 500, "sandbox fault\n", kTextType);
            });
        if (s.config.verbose) {
            // Milliseconds since the start and the client's port: a timeline of the answers,
            // connection by connection.
            server.set_logger([started = std::chrono::steady_clock::now()](
                                  const httplib::Request& req, const httplib::Response& res) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
                std::fprintf(stderr, "sandbox: %6lld ms %d<-%d %s %d %s\n",
                             static_cast<long long>(ms), req.local_port, req.remote_port,
                             req.method.c_str(), res.status, req.target.c_str());
            });
        }
    };
    install(s.mainServer(),
            [&s](const httplib::Request& req, httplib::Response& res) { s.handleMain(req, res); });
    install(*s.servers[1],
            [&s](const httplib::Request& req, httplib::Response& res) { s.handleMall(req, res); });
    const auto& shops = s.catalogue->shops();
    for (std::size_t i = 0; i < shops.size() && i + 2 < s.servers.size(); ++i) {
        const Shop* shop = &shops[i];
        install(*s.servers[i + 2], [&s, shop](const httplib::Request& req, httplib::Response& res) {
            s.handleShop(*shop, req, res);
        });
        const std::string address = "http://127.0.0.1:" + std::to_string(ports[i + 2]) + "/";
        s.shopAddresses[shop->name] = address;
        s.addresses.emplace_back("shop." + shop->name, address);
    }

    for (auto& server : s.servers) {
        s.listeners.emplace_back([server = server.get()] { server->listen_after_bind(); });
    }
    // stop() only reaches a server whose accept loop runs, so wait for every loop.
    for (auto& server : s.servers) {
        while (!server->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    s.serving = true;
    return true;
}

void SandboxServer::stop() {
    State& s = *state_;
    if (!s.serving) {
        return;
    }
    s.serving = false;
    s.faults.shutdown();
    for (auto& server : s.servers) {
        server->stop();
    }
    for (auto& listener : s.listeners) {
        listener.join();
    }
    s.pool->shutdown();
}

}  // namespace quill::sandbox
