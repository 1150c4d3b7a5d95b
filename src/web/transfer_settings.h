#pragma once
// The one place every transfer's settings come from: the proxy and its credentials, the time
// and size limits, the user agent. Each transfer reads them once, when it is made, so a change
// counts from the next request and no caller hands a proxy or a limit through.
//
// Any thread may read or change them at any time; a change never touches a transfer already
// made. The desktop program changes the proxy when the settings are saved or loaded, the
// command line once before its work; tests change the limits for their own lifetime.

#include <cstdint>
#include <string>

#include "web/proxy_choice.h"
#include "web/request_headers.h"
#include "web/web_limits.h"

namespace quill {

struct TransferSettings {
    ProxyChoice proxy;
    WebLimits limits;
    // HttpFetch's User-Agent line; the other two routines send none.
    std::string pageUserAgent{fetchUserAgent};
    // Grows with every change of the proxy: a connection kept under an older value is not
    // used again (web/connection_cache.h).
    std::uint64_t generation = 0;
};

// The settings in force.
TransferSettings transferSettings();

// The proxy for every transfer made from now on.
void setProxyChoice(const ProxyChoice& proxy);

// The proxy a transfer to address goes through under settings.
struct ProxyRoute {
    std::string address;   // as handed to the client, no credentials; empty: a direct connection
    std::string userName;  // decoded, whether from their own fields or from the address
    std::string password;
    std::string shown;  // for reason lines and messages: no password in it

    bool direct() const { return address.empty(); }
    bool socks() const { return address.starts_with("socks"); }
};

// address must be in the client's form (scheme, "://", host).
ProxyRoute proxyRoute(const TransferSettings& settings, std::string_view address);

// Puts another proxy in place for the lifetime of this object. Tests only.
class ScopedProxyChoice {
  public:
    explicit ScopedProxyChoice(const ProxyChoice& proxy);
    ~ScopedProxyChoice();
    ScopedProxyChoice(const ScopedProxyChoice&) = delete;
    ScopedProxyChoice& operator=(const ScopedProxyChoice&) = delete;

  private:
    ProxyChoice previous_;
};

}  // namespace quill
