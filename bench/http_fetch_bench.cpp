// HttpFetch and UrlRead against the same loop written directly on libcurl (one easy handle
// per request), five threads fetching small bodies from a loopback server. Also measures
// what keeping connections open would save, with small and picture-sized bodies. Every call of
// every variant must bring the server's whole body, and the kept connections must really be
// kept, or the program fails.
//
// Usage: http_fetch_bench [requests per thread, default 2000]
//        http_fetch_bench --smoke     20 requests per thread, no ratios

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "web/http_fetch.h"
#include "web/url_read.h"

namespace {

constexpr int clientThreads = 5;
constexpr int serverThreads = 8;
constexpr std::size_t smallBody = 1024;
constexpr std::size_t pictureBody = 48 * 1024;

// A loopback server: each of its threads accepts a connection, answers every request on it
// with the same canned answer and either closes at once or keeps the connection for more.
class LoopbackServer {
  public:
    LoopbackServer(std::size_t bodySize, bool keepAlive) : keepAlive_(keepAlive) {
        // Varied bytes, so that a body cut short or shifted does not compare equal.
        for (std::size_t i = 0; i < bodySize; ++i) {
            body_ += static_cast<char>('a' + i * 7 % 26);
        }
        answer_ = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodySize) +
                  (keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + body_;
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(where);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
            ::listen(listener_, 256) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
            std::perror("listen");
            std::exit(1);
        }
        port_ = ntohs(where.sin_port);
        for (int i = 0; i < serverThreads; ++i) {
            threads_.emplace_back([this] { run(); });
        }
    }
    ~LoopbackServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        for (std::thread& t : threads_) {
            t.join();
        }
        ::close(listener_);
    }
    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    const std::string& body() const { return body_; }
    long connections() const { return accepted_; }

  private:
    void run() {
        std::string request;
        char buffer[8192];
        while (!stopping_) {
            const int socket = ::accept(listener_, nullptr, nullptr);
            if (socket < 0) {
                continue;
            }
            ++accepted_;
            request.clear();
            for (;;) {
                const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
                if (got <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(got));
                std::size_t end;
                bool failed = false;
                while ((end = request.find("\r\n\r\n")) != std::string::npos) {
                    request.erase(0, end + 4);
                    if (::send(socket, answer_.data(), answer_.size(), MSG_NOSIGNAL) !=
                        static_cast<ssize_t>(answer_.size())) {
                        failed = true;
                        break;
                    }
                }
                if (failed || !keepAlive_) {
                    break;
                }
            }
            ::close(socket);
        }
    }

    bool keepAlive_;
    std::string body_;
    std::string answer_;
    std::atomic<long> accepted_ = 0;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> threads_;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string plainCurl(const std::string& address) {
    std::string body;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return body;
}

using Variant = std::pair<std::string, std::function<bool(int thread)>>;

// Five threads; each makes perThread rounds, one call of every variant per round, so that
// other load on the machine falls on all variants alike. Gives the summed time of each
// variant's calls over all threads, in seconds. A call that failed ends the program: its time
// would not be the time of the whole work.
std::vector<double> measure(const char* title, int perThread,
                            const std::vector<Variant>& variants) {
    std::vector<std::vector<double>> spent(clientThreads, std::vector<double>(variants.size()));
    std::vector<std::vector<long>> failed(clientThreads, std::vector<long>(variants.size()));
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < clientThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int k = 0; k < perThread; ++k) {
                    for (std::size_t v = 0; v < variants.size(); ++v) {
                        const auto start = std::chrono::steady_clock::now();
                        const bool ok = variants[v].second(t);
                        const std::chrono::duration<double> took =
                            std::chrono::steady_clock::now() - start;
                        spent[t][v] += took.count();
                        failed[t][v] += ok ? 0 : 1;
                    }
                }
            });
        }
    }
    std::printf("%s\n", title);
    std::vector<double> totals(variants.size());
    const double calls = static_cast<double>(perThread) * clientThreads;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        long failures = 0;
        for (int t = 0; t < clientThreads; ++t) {
            totals[v] += spent[t][v];
            failures += failed[t][v];
        }
        std::printf("  %-34s %7.1f us per call  (%ld failed)\n", variants[v].first.c_str(),
                    totals[v] * 1e6 / calls, failures);
        if (failures != 0) {
            std::printf("FAILED: %ld calls of %s did not bring the whole body\n", failures,
                        variants[v].first.c_str());
            std::exit(1);
        }
    }
    return totals;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int perThread = smoke ? 20 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        LoopbackServer server(smallBody, false);
        const std::string address = server.address("/item.htm?id=1");
        const auto ok = [&](const std::string& body) { return body == server.body(); };
        quill::httpFetch(address);  // warm-up: libcurl's global set-up, the cookie store
        const std::vector<double> spent = measure(
            "Five threads, 1 KiB bodies, one connection per request:", perThread,
            {{"httpFetch", [&](int) { return ok(quill::httpFetch(address)); }},
             {"urlRead", [&](int) { return ok(quill::urlRead(address)); }},
             {"libcurl, one easy handle per call", [&](int) { return ok(plainCurl(address)); }}});
        if (!smoke) {
            std::printf("ratio httpFetch vs curl: %.2fx\n", spent[0] / spent[2]);
            std::printf("ratio urlRead vs curl: %.2fx\n", spent[1] / spent[2]);
        }
    }

    // Connection reuse: one easy handle per thread kept for all its requests, against a
    // server that keeps connections open; the same request bytes otherwise.
    for (const std::size_t bodySize : {smallBody, pictureBody}) {
        LoopbackServer fresh(bodySize, false);
        LoopbackServer kept(bodySize, true);
        const std::string freshAddress = fresh.address("/pic.jpg");
        const std::string keptAddress = kept.address("/pic.jpg");
        std::vector<CURL*> handles(clientThreads);
        std::vector<std::string> bodies(clientThreads);
        for (int t = 0; t < clientThreads; ++t) {
            handles[t] = curl_easy_init();
            curl_easy_setopt(handles[t], CURLOPT_URL, keptAddress.c_str());
            curl_easy_setopt(handles[t], CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(handles[t], CURLOPT_WRITEFUNCTION, &collect);
            curl_easy_setopt(handles[t], CURLOPT_WRITEDATA, &bodies[t]);
        }
        const auto reused = [&](int t) {
            bodies[t].clear();
            curl_easy_perform(handles[t]);
            return bodies[t] == kept.body();
        };
        const std::string title =
            "Five threads, " + std::to_string(bodySize / 1024) + " KiB bodies, connection reuse:";
        const std::vector<double> spent =
            measure(title.c_str(), perThread,
                    {{"urlRead, new connection each",
                      [&](int) { return quill::urlRead(freshAddress) == fresh.body(); }},
                     {"libcurl, new connection each",
                      [&](int) { return plainCurl(freshAddress) == fresh.body(); }},
                     {"libcurl, connection kept", reused}});
        // Each kept handle connects once; more connections would measure something else.
        if (kept.connections() > clientThreads) {
            std::printf("FAILED: %ld connections for %d kept handles\n", kept.connections(),
                        clientThreads);
            return 1;
        }
        if (!smoke) {
            std::printf("ratio kept vs new connection (%zu KiB): %.2fx\n", bodySize / 1024,
                        spent[2] / spent[1]);
        }
        for (CURL* h : handles) {
            curl_easy_cleanup(h);
        }
    }
    return 0;
}
