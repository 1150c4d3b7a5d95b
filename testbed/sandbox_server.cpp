/*
 * Runs seven HTTP servers on the loopback address, for the main site, the mall and five shops,
 * with one thread pool behind them. start binds the ports first, because the catalogue and the
 * addresses need the real port numbers; then it installs the handlers, and only after that starts
 * the accept loops, each on its own thread. A request passes through install's wrapper, which may
 * delay it, calls the State handler and may pace the body. stop ends the stalls, the accept loops
 * and the pool, in that order.
 */
#include "sandbox_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

#include <httplib.h>

#include "body_pacing.h"
#include "query_text.h"
#include "sandbox_state.h"

namespace quill::sandbox {
namespace {

constexpr const char* kHost = "127.0.0.1";

}  // namespace

// Only stores the settings. The fault switches exist from here on, so they can be set before
// start.
SandboxServer::SandboxServer(SandboxConfig config) : state_(std::make_unique<State>()) {
    state_->config = std::move(config);
}

// Destroying a std::thread that is still joinable ends the program, so the listeners must be
// joined before State goes.
SandboxServer::~SandboxServer() {
    stop();
}

FaultSwitches& SandboxServer::faults() {
    return state_->faults;
}

const Catalogue& SandboxServer::catalogue() const {
    // Valid only once start has built the catalogue; before that the pointer is null.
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
    // Index 0 is the main server, 1 the mall and 2 to 6 the shops. With main port 8000 the mall
    // gets 8001 and the shops 8002 to 8006.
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
        // One test for both ways of binding: bind_to_any_port gives -1 on failure, and a failed
        // bind_to_port leaves port at 0.
        if (port <= 0) {
            error = "cannot bind 127.0.0.1:" +
                    (s.config.port == 0 ? std::string("0") : std::to_string(s.config.port + i));
            // Drops the servers bound so far, so that another start finds the list empty and
            // servers[0] is the main server again.
            s.servers.clear();
            return false;
        }
        server->setBacklog(s.config.backlog);
        // A kept connection that stays idle for 2 seconds is closed.
        server->set_keep_alive_timeout(2);
        // A client that keeps its connections open keeps them for a whole run.
        server->set_keep_alive_max_count(100000);
        ports.push_back(port);
        s.servers.push_back(std::move(server));
    }
    s.pool = std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(s.config.threads));
    for (auto& server : s.servers) {
        // httplib calls this when a server begins to listen and deletes the queue itself, hence
        // the plain new. The pool is passed by reference and stays owned by State, so it must
        // outlive the accept loops.
        server->new_task_queue = [pool = s.pool.get(), server = server.get(), &s] {
            return new SharedQueue(*pool, *server, s.faults);
        };
    }

    // With port 0 the number is known only after binding, so whatever contains an address is built
    // from here on.
    s.mainHost = std::string(kHost) + ":" + std::to_string(ports[0]);
    const std::string mallHost = std::string(kHost) + ":" + std::to_string(ports[1]);
    const std::string pictureBase =
        s.config.pictureBase.empty() ? "http://" + s.mainHost : s.config.pictureBase;
    s.catalogue =
        std::make_unique<Catalogue>(s.config.seed, s.config.items, pictureBase, s.config.shape);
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

    // Returning Handled keeps httplib from looking for a route of its own, so the given handler
    // answers whatever path or method comes in.
    const auto install = [&s](ListeningServer& server, auto handler) {
        server.set_pre_routing_handler(
            [handler, &s](const httplib::Request& req, httplib::Response& res) {
                // The first answer on a connection waits for its handshake; the control
                // path's connections are the test's own and never counted.
                const bool control = targetPath(req.target).rfind("/control", 0) == 0;
                if (firstRequestOfConnection() && !control) {
                    s.faults.addConnectionDelay();
                }
                handler(req, res);
                // Comes after the handler, since paceBody needs the finished body; a bandwidth of
                // 0 leaves the body unpaced.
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
    // Shop i sits on server i + 2: the third shop, i = 2, uses servers[4] and ports[4]. The second
    // bound stops the loop should the catalogue hold more shops than there are servers.
    for (std::size_t i = 0; i < shops.size() && i + 2 < s.servers.size(); ++i) {
        // Points into the catalogue's own list, so the catalogue must stay in place as long as
        // requests can arrive.
        const Shop* shop = &shops[i];
        install(*s.servers[i + 2], [&s, shop](const httplib::Request& req, httplib::Response& res) {
            s.handleShop(*shop, req, res);
        });
        const std::string address = "http://127.0.0.1:" + std::to_string(ports[i + 2]) + "/";
        s.shopAddresses[shop->name] = address;
        s.addresses.emplace_back("shop." + shop->name, address);
    }

    for (auto& server : s.servers) {
        // listen_after_bind blocks until the server is stopped, so each server needs a thread.
        // They start only now, when handlers and addresses are complete and requests merely read
        // them.
        s.listeners.emplace_back([server = server.get()] { server->listen_after_bind(); });
    }
    // stop() only reaches a server whose accept loop runs, so wait for every loop.
    for (auto& server : s.servers) {
        while (!server->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Set last, because stop does nothing until it is true; that also makes a second stop
    // harmless.
    s.serving = true;
    return true;
}

void SandboxServer::stop() {
    State& s = *state_;
    if (!s.serving) {
        return;
    }
    s.serving = false;
    // Goes before the waiting below, so that requests held in a stall do not hold it up.
    s.faults.shutdown();
    for (auto& server : s.servers) {
        server->stop();
    }
    // Every server has been told to stop by now, so the joins wait for loops that are already
    // ending.
    for (auto& listener : s.listeners) {
        listener.join();
    }
    // Comes last because the servers share the pool: once the accept loops have ended, no new
    // connection can be queued. The call finishes the queued work and joins the pool's threads.
    s.pool->shutdown();
}

}  // namespace quill::sandbox
