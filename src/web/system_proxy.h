#pragma once
// The proxy the environment names for one address, by the rules curl itself follows, worked
// out here so that a failed transfer can tell whether a proxy stood in between.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The process's environment.
std::optional<std::string> processEnvironment(const char* name);

// The proxy for a request to host over scheme ("http" or "https"): http_proxy (lower case
// only: a CGI program's HTTP_PROXY comes from a request header), or https_proxy / HTTPS_PROXY,
// else all_proxy / ALL_PROXY; empty when none is set or no_proxy / NO_PROXY names the host
// ("*", or a comma-separated list of names, each matching itself and its subdomains, a
// leading "." ignored; numeric addresses match exactly).
std::string systemProxyFor(std::string_view scheme, std::string_view host,
                           const EnvironmentLookup& environment = processEnvironment);

}  // namespace quill
