// The text handling of the HTTP routines on arbitrary bytes: the address split, the address
// written for the client, the header text and the cookies taken from a header block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/address_parts.h"
#include "web/received_cookies.h"
#include "web/request_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string_view address = input.substr(0, cut);
    const std::string_view block = cut == std::string_view::npos ? "" : input.substr(cut + 1);

    const quill::AddressParts parts = quill::splitAddress(address);
    if (parts.path.empty() || parts.path[0] != '/') {
        std::abort();
    }
    for (const char c : quill::encodeForClient(parts.path)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            std::abort();  // the client would refuse or rewrite it
        }
    }
    if (quill::clientAddress(parts).empty()) {
        std::abort();
    }
    for (const std::string& line :
         quill::headerLines(quill::fetchHeaderText(block, address, true))) {
        if (line.empty() || line.find("\r\n") != std::string::npos) {
            std::abort();
        }
    }
    std::string cookies;
    quill::appendReceivedCookies(cookies, block);
    return 0;
}
