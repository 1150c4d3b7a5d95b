/*
 * Chooses a proxy from environment variables, read through a replaceable lookup. The exclusion
 * list is consulted first and overrides every proxy variable; then the scheme's own variable is
 * tried, then the general one. An empty result means no proxy.
 */
#include "web/system_proxy.h"

#include <cstdlib>

#include "common/gbk_search.h"
#include "common/trim.h"

namespace quill {
namespace {

// An empty value counts as unset, so the search moves on to the next name.
std::optional<std::string> firstSet(const EnvironmentLookup& environment,
                                    std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (std::optional<std::string> value = environment(name); value && !value->empty()) {
            return value;
        }
    }
    return std::nullopt;
}

bool excluded(std::string_view host, const std::string& list) {
    const std::string name = asciiLower(host);
    std::size_t start = 0;
    while (start <= list.size()) {
        // The last entry has no comma and ends at the list's end; start then becomes size + 1 and
        // the loop stops.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        std::string entry =
            asciiLower(trimSpaces(std::string_view(list).substr(start, comma - start)));
        start = comma + 1;
        if (entry == "*") {
            return true;
        }
        while (entry.starts_with('.')) {
            entry.erase(0, 1);
        }
        if (entry.empty()) {
            continue;
        }
        if (name == entry || (name.size() > entry.size() && name.ends_with(entry) &&
                              name[name.size() - entry.size() - 1] == '.')) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Copied, since a later change to the environment may invalidate getenv's pointer.
    return std::string(value);
}

std::string systemProxyFor(std::string_view scheme, std::string_view host,
                           const EnvironmentLookup& environment) {
    if (const std::optional<std::string> skip = firstSet(environment, {"no_proxy", "NO_PROXY"});
        skip && excluded(host, *skip)) {
        return {};
    }
    std::optional<std::string> proxy = scheme == "https"
                                           ? firstSet(environment, {"https_proxy", "HTTPS_PROXY"})
                                           : firstSet(environment, {"http_proxy"});
    if (!proxy) {
        proxy = firstSet(environment, {"all_proxy", "ALL_PROXY"});
    }
    return proxy.value_or("");
}

}  // namespace quill
