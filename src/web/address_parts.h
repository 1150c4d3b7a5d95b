#pragma once
// Splitting an HttpFetch address into host, port and path, and writing an address in the form
// the HTTP client accepts.

#include <string>
#include <string_view>

namespace quill {

struct AddressParts {
    bool secure = false;  // an "https://" address
    std::string host;     // lower-cased
    long port = 80;       // 443 for an "https://" address without a port
    std::string path = "/";
};

// Host: the text after the first "http://" (from the start when there is none) up to the next
// "/", without a ":" and what follows it, lower-cased. Port: the number after that ":", the
// scheme's default when there is none. Path: from that "/" to the end, query included; "/"
// when there is none. So a scheme other than http names the host ("ftp:" gives "ftp").
// An address whose first scheme mark is "https://" is split the same way after it.
AddressParts splitAddress(std::string_view address);

// Bytes the client would refuse or rewrite (space, control bytes, bytes above 0x7F)
// percent-encoded, so that the server receives exactly the characters of the address.
std::string encodeForClient(std::string_view address);

// True when host is a name or number the client can connect to as it stands: letters,
// digits, ".", "-", "_" and non-ASCII bytes. Anything else ("user@host", "host?query")
// would be read by the client as another part of an address and reach another machine.
bool isHostName(std::string_view host);

// The address with the password of its "user:password@" part as "***", for anything shown or
// printed; other addresses as they are.
std::string withoutPassword(std::string_view address);

// The shop part of an address as typed in the address box.
struct TypedShop {
    bool secure = false;  // the mark was "https://"
    std::string host;     // as typed, port included
};

// Host: the text between the address's first "http://" or "https://" (whichever stands first,
// ASCII letter case ignored) and the next "/" after it, spaces around it trimmed; empty when
// there is no such mark or no "/" after it.
TypedShop typedShop(std::string_view address);

// True when the address holds a control byte (below 0x20, or 0x7F): a pasted line break or
// tab, which would otherwise travel into request lines such as the Referer.
bool hasControlBytes(std::string_view address);

// scheme "://" host ":" port path, the path encoded for the client ("#" included).
std::string clientAddress(const AddressParts& parts);

}  // namespace quill
