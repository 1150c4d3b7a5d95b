#pragma once
// The proxy setting ("网络代理") in options.ini: rows of the settings table (options_table.h), in
// a section of their own so that files without it read as before and the other settings'
// entries never move:
//
//     [PROXY]
//     mode=2          0 none (the default), 1 the system's (environment), 2 manual
//     address=socks5h://127.0.0.1:1080
//     user=
//     password=
//
// The password is stored as typed on the page (the file is the user's own); it is never
// logged or shown, only "***" in its place.

#include <optional>
#include <string>
#include <string_view>

#include "common/problem.h"
#include "web/proxy_choice.h"

namespace quill {

// The setting in the content of options.ini, as the table reads it; a missing section or an
// unknown mode reads as no proxy. An address with "user:password@" and empty user and
// password entries reads with the two (percent-decoded) in their fields.
ProxyChoice readProxySetting(std::string_view content);

// A manual address the client can use: "http://", "socks5://" or "socks5h://" (letter case
// ignored), a host name, IPv4 or bracketed IPv6 address, ":" and a port from 1 to 65535,
// nothing else (credentials go in their own boxes). Blanks around it are allowed.
bool isProxyAddress(std::string_view address);

// The setting as the client takes it: a manual address trimmed.
ProxyChoice usableProxy(ProxyChoice choice);

// Reads the setting from the file at iniPath (no proxy when it cannot be read).
ProxyChoice loadProxySetting(const std::string& iniPath);

// Checks a manual address and writes the setting alone into the file (the table's rows of
// [PROXY]; a file without the section, given no proxy and empty boxes, stays as it is).
// Nothing when written; else ProxyAddressInvalid (nothing written) or OptionsUnwritable.
[[nodiscard]] std::optional<Problem> saveProxySetting(const std::string& iniPath,
                                                      const ProxyChoice& choice);

// The CLI's --proxy value: "none", "system", or a manual address (with its credentials in
// "user:password@" when the proxy wants them). Nothing when it is none of these.
std::optional<ProxyChoice> proxyFromArgument(std::string_view argument);

}  // namespace quill
