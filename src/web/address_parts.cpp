/*
 * Takes addresses apart for the HTTP client, checks them and writes them out again. splitAddress
 * yields the parts that clientAddress joins with an explicit port and an encoded path, while
 * typedShop reads an address as typed and keeps its host's case and port. clientAddress copies the
 * host unchecked, so a host from outside has to pass isHostName first. The functions share only
 * the two constant scheme marks, and no result is a view into the argument.
 */
#include "web/address_parts.h"

#include <algorithm>

#include "common/gbk_search.h"
#include "common/percent_encoding.h"
#include "common/text_between.h"
#include "common/trim.h"

namespace quill {
namespace {

constexpr std::string_view plainMark = "http://";
constexpr std::string_view secureMark = "https://";

// The decimal number at the start of text; 0 when there is none. Values beyond any port
// are kept beyond it, so that the client refuses them.
long leadingNumber(std::string_view text) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        // Tested after each digit, so value ends at 10,000,009 at most and cannot overflow even a
        // 32-bit long: "99999999999" stops at 9999999.
        if (value > 1'000'000) {
            break;
        }
    }
    return value;
}

}  // namespace

AddressParts splitAddress(std::string_view address) {
    AddressParts parts;
    // Byte searches: the marks are ASCII and an address is not split on character boundaries.
    const std::size_t plainAt = address.find(plainMark);
    const std::size_t secureAt = address.find(secureMark);
    std::size_t hostStart = 0;
    if (secureAt != std::string_view::npos &&
        (plainAt == std::string_view::npos || secureAt < plainAt)) {
        parts.secure = true;
        hostStart = secureAt + secureMark.size();
    } else if (plainAt != std::string_view::npos) {
        hostStart = plainAt + plainMark.size();
    }
    const std::size_t slash = address.find('/', hostStart);
    std::string_view hostPart = address.substr(
        hostStart, slash == std::string_view::npos ? std::string_view::npos : slash - hostStart);
    const long defaultPort = parts.secure ? 443 : 80;
    parts.port = defaultPort;
    const std::size_t colon = hostPart.find(':');
    if (colon != std::string_view::npos) {
        const long number = leadingNumber(hostPart.substr(colon + 1));
        // A bare ":", ":0" and ":abc" all read as 0 and so take the scheme's default port.
        parts.port = number == 0 ? defaultPort : number;
        hostPart = hostPart.substr(0, colon);
    }
    parts.host = asciiLower(hostPart);
    if (slash != std::string_view::npos) {
        parts.path = std::string(address.substr(slash));
    }
    return parts;
}

TypedShop typedShop(std::string_view address) {
    const std::size_t plainAt = gbkFind(address, plainMark, 0, Case::IgnoreAscii);
    const std::size_t secureAt = gbkFind(address, secureMark, 0, Case::IgnoreAscii);
    TypedShop shop;
    shop.secure = secureAt != npos && (plainAt == npos || secureAt < plainAt);
    shop.host = trimSpaces(textBetween(address, shop.secure ? secureMark : plainMark, "/"));
    return shop;
}

bool hasControlBytes(std::string_view address) {
    for (char c : address) {
        // Where char is signed, a GBK byte such as 0xB0 would be negative without this cast and
        // pass for a control byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

std::string encodeForClient(std::string_view address) {
    // "%" is not picked, so escapes already in the address are not encoded twice.
    return percentEncoded(address, [](unsigned char byte) { return byte <= 0x20 || byte >= 0x7F; });
}

bool isHostName(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    for (char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' ||
                          byte >= 0x80;
        if (!fits) {
            return false;
        }
    }
    return true;
}

std::string clientAddress(const AddressParts& parts) {
    std::string out = parts.secure ? "https://" : "http://";
    out += parts.host;
    out += ':';
    out += std::to_string(parts.port);
    // The path runs to the end of the address, so a "#" in it is a character to send, not
    // the start of a fragment the client would drop.
    out += replaceAll(encodeForClient(parts.path), "#", "%23");
    return out;
}

std::string withoutPassword(std::string_view address) {
    const std::size_t scheme = address.find("://");
    const std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t authorityEnd = std::min(address.find_first_of("/?#", from), address.size());
    const std::string_view authority = address.substr(from, authorityEnd - from);
    const std::size_t at = authority.rfind('@');
    const std::size_t colon = authority.substr(0, at == std::string_view::npos ? 0 : at).find(':');
    if (at == std::string_view::npos || colon == std::string_view::npos) {
        return std::string(address);
    }
    return std::string(address.substr(0, from + colon + 1)) + "***" +
           std::string(address.substr(from + at));
}

}  // namespace quill
