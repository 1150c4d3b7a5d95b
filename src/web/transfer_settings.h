#pragma once
// The one place every transfer's settings come from: the proxy and its credentials, the time
// and size limits, the user agent. Each transfer reads them once, when it is made, so a change
// counts from the next request and no caller hands a proxy or a limit through.
//
// The session owns them (a TransferSettingsHolder) and hands them to this seam while it is
// open; a front end changes them only through the session (the settings page's save, the
// command line's --proxy). Any thread may read them at any time; a change never touches a
// transfer already made. Tests change them for their own lifetime (the Scoped… below).

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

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

// The settings of one owner's transfers. Safe from any thread.
class TransferSettingsHolder {
  public:
    TransferSettingsHolder();
    TransferSettings get() const;
    // The proxy for every transfer made from now on.
    void setProxy(const ProxyChoice& proxy);
    void setLimits(const WebLimits& limits);

  private:
    mutable std::mutex mutex_;
    TransferSettings settings_;
};

// The settings in force: those of the holder handed over last and not yet taken back, else
// the defaults.
TransferSettings transferSettings();

// Hands the holder to the seam until it is taken back (before it goes). Holders taken back out
// of order leave the newest of the others in force.
void handOverTransferSettings(TransferSettingsHolder& holder);
void takeBackTransferSettings(TransferSettingsHolder& holder);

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

// Puts another proxy in place, in the holder in force, for the lifetime of this object. Tests
// only.
class ScopedProxyChoice {
  public:
    explicit ScopedProxyChoice(const ProxyChoice& proxy);
    ~ScopedProxyChoice();
    ScopedProxyChoice(const ScopedProxyChoice&) = delete;
    ScopedProxyChoice& operator=(const ScopedProxyChoice&) = delete;

  private:
    TransferSettingsHolder& holder_;
    ProxyChoice previous_;
};

}  // namespace quill
