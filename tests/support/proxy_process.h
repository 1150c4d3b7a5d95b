#pragma once
// A real proxy for a test, Debian's own (scripts/setup.sh installs both): tinyproxy for HTTP,
// with or without a user name and password, or microsocks for SOCKS5, on a free port of
// 127.0.0.1, stopped when the object goes. Its own log says what went through it.
//
//     test::ProxyProcess proxy(test::ProxyKind::Http, "me", "secret");
//     proxy.address();                 // "http://127.0.0.1:PORT"
//     proxy.requestsFor("/router/rest"); // request lines the proxy logged with that text

#include <sys/types.h>

#include <string>
#include <string_view>

#include "support/temp_folder.h"

namespace quill::test {

enum class ProxyKind { Http, Socks5 };

class ProxyProcess {
  public:
    // Throws std::runtime_error when the proxy's program is missing or does not listen
    // within 10 seconds. userName: the HTTP proxy then asks for Basic credentials.
    explicit ProxyProcess(ProxyKind kind, std::string userName = {}, std::string password = {});
    ~ProxyProcess();
    ProxyProcess(const ProxyProcess&) = delete;
    ProxyProcess& operator=(const ProxyProcess&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" or "socks5h://127.0.0.1:PORT", without credentials.
    std::string address() const;

    // The proxy's log so far.
    std::string log() const;
    // How many requests (HTTP: request lines; SOCKS: connections made for a client) the log
    // holds whose line contains text (a path for HTTP, "host:port" for SOCKS).
    int requestsFor(std::string_view text) const;

    // Stops it now: later connections to its port are refused.
    void stop();

  private:
    ProxyKind kind_;
    TempFolder folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A port of 127.0.0.1 nothing listens on (free a moment ago).
int unusedPort();

}  // namespace quill::test
