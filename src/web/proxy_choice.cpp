/*
 * Splits credentials out of a proxy address and builds its printable form, both by plain text
 * search: the host part starts after "://", or at the first character when there is no scheme.
 */
#include "web/proxy_choice.h"

#include <algorithm>

#include "common/percent_encoding.h"

namespace quill {

ProxyCredentials splitProxyCredentials(std::string_view address) {
    const std::size_t mark = address.find("://");
    const std::size_t from = mark == std::string_view::npos ? 0 : mark + 3;
    // Without a path, query or fragment the search gives npos, which min turns into the full
    // length; an "@" after the authority is never taken for the credentials' end.
    const std::size_t authorityEnd = std::min(address.find_first_of("/?#", from), address.size());
    // The last "@": a password may hold one unencoded, a host never does.
    const std::size_t at = address.substr(0, authorityEnd).rfind('@');
    if (at == std::string_view::npos || at < from) {
        return {std::string(address), {}, {}};
    }
    const std::string_view credentials = address.substr(from, at - from);
    const std::size_t colon = credentials.find(':');
    ProxyCredentials split;
    split.address = std::string(address.substr(0, from)) + std::string(address.substr(at + 1));
    split.userName = percentDecodedLeniently(credentials.substr(0, colon));
    if (colon != std::string_view::npos) {
        split.password = percentDecodedLeniently(credentials.substr(colon + 1));
    }
    return split;
}

std::string shownProxy(const std::string& address, const std::string& userName,
                       const std::string& password) {
    if (userName.empty() && password.empty()) {
        return address;
    }
    const std::size_t mark = address.find("://");
    const std::size_t hostStart = mark == std::string::npos ? 0 : mark + 3;
    std::string credentials = userName;
    // The stars have a fixed length, so the password's length does not show either.
    if (!password.empty()) {
        credentials += ":***";
    }
    return address.substr(0, hostStart) + credentials + "@" + address.substr(hostStart);
}

}  // namespace quill
