#pragma once
// The user's choice of proxy, as the web layer takes it.

#include <string>
#include <string_view>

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

// An address with the "user:password@" it may carry taken out, the two percent-decoded as
// curl reads them: the client and the check of the proxy's host then see the host alone.
struct ProxyCredentials {
    std::string address;
    std::string userName;
    std::string password;
};
ProxyCredentials splitProxyCredentials(std::string_view address);

// A proxy address for anything shown or printed: "user:***@" in place of the credentials
// when it carries a password, as it is otherwise.
std::string shownProxy(const std::string& address, const std::string& userName,
                       const std::string& password);

}  // namespace quill
