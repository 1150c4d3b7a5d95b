#pragma once
// The user's choice of proxy, as the web layer takes it.

#include <string>

namespace quill {

enum class ProxyMode {
    None = 0,    // direct connections; the environment is not read
    System = 1,  // http_proxy, https_proxy, all_proxy and no_proxy, as curl reads them
    Manual = 2,  // the one address below for every request
};

struct ProxyChoice {
    ProxyMode mode = ProxyMode::None;
    // Manual: "http://", "socks5://" or "socks5h://", host, ":" and port.
    std::string address;
    // Offered to the proxy when not empty.
    std::string userName;
    std::string password;

    bool operator==(const ProxyChoice&) const = default;
};

// A proxy address for anything shown or printed: "user:***@" in place of the credentials
// when it carries a password, as it is otherwise.
std::string shownProxy(const std::string& address, const std::string& userName,
                       const std::string& password);

}  // namespace quill
