/*
 * Reads, checks and writes the proxy setting, and turns a command-line value into the same
 * ProxyChoice. Reading loads the whole settings table into a temporary Options, so the table's
 * moving of credentials applies here too. Saving asks the table's refusals first and then writes
 * one section. Saved manual addresses and command-line ones pass the same isProxyAddress test.
 */
#include "settings/proxy_setting.h"

#include <charconv>

#include "common/gbk_search.h"
#include "common/trim.h"
#include "settings/ini_file.h"
#include "settings/options_file.h"
#include "settings/options_text.h"

namespace quill {
namespace {

constexpr std::string_view kSection = "PROXY";

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

}  // namespace

ProxyChoice readProxySetting(std::string_view content) {
    Options options;
    loadOptionsFromText(options, content);
    return options.read(&OptionsValues::proxy);
}

bool isProxyAddress(std::string_view typed) {
    const std::string address = trimSpaces(typed);
    const std::size_t mark = address.find("://");
    if (mark == std::string::npos) {
        return false;
    }
    const std::string scheme = asciiLower(std::string_view(address).substr(0, mark));
    if (scheme != "http" && scheme != "socks5" && scheme != "socks5h") {
        return false;
    }
    std::string_view rest = std::string_view(address).substr(mark + 3);
    if (rest.ends_with('/')) {
        rest.remove_suffix(1);
    }
    // The last colon splits off the port, so the colons of an IPv6 address stay in the host:
    // "[::1]:1080" gives "[::1]" and "1080".
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    const std::string_view host = rest.substr(0, colon);
    const std::string_view port = rest.substr(colon + 1);
    if (host.starts_with('[')) {
        if (!host.ends_with(']') || host.size() < 3 ||
            host.substr(1, host.size() - 2).find_first_not_of("0123456789abcdefABCDEF:.") !=
                std::string_view::npos) {
            return false;
        }
    } else {
        // An @ or a further colon fails here, so credentials and unbracketed IPv6 addresses are
        // refused.
        for (const char c : host) {
            if (!isHostCharacter(c)) {
                return false;
            }
        }
    }
    unsigned number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // The whole port must be digits: "1080x" stops before the end, and a number too large for
    // unsigned sets error.
    return error == std::errc{} && end == port.data() + port.size() && !port.empty() &&
           port.find_first_not_of("0123456789") == std::string_view::npos && number >= 1 &&
           number <= 65535;
}

ProxyChoice usableProxy(ProxyChoice choice) {
    choice.address = trimSpaces(choice.address);
    return choice;
}

ProxyChoice loadProxySetting(const std::string& iniPath) {
    return readProxySetting(IniFile(iniPath).content().value_or(""));
}

std::optional<Problem> saveProxySetting(const std::string& iniPath, const ProxyChoice& choice) {
    // The other fields hold mere defaults; passing kSection keeps them out of the file.
    OptionsValues values;
    values.proxy = choice;
    if (std::optional<Problem> refused = refusedSave(values)) {
        return refused;
    }
    return saveOptionSection(values, iniPath, kSection);
}

std::optional<ProxyChoice> proxyFromArgument(std::string_view argument) {
    // Compared exactly: "None" is taken for an address and refused for want of "://".
    if (argument == "none") {
        return ProxyChoice{};
    }
    if (argument == "system") {
        return ProxyChoice{ProxyMode::System, {}, {}, {}};
    }
    // Credentials in the address move to their own fields, where the client and the
    // printing of the address expect them.
    ProxyCredentials split = splitProxyCredentials(argument);
    // A reference into split, still valid after the moves below, which take only the user name and
    // password.
    const std::string& address = split.address;
    ProxyChoice choice{ProxyMode::Manual, {}, std::move(split.userName), std::move(split.password)};
    if (!isProxyAddress(address)) {
        return std::nullopt;
    }
    choice.address = trimSpaces(address);
    return choice;
}

}  // namespace quill
