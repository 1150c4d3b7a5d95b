#include "web/gated_opening.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quill {
namespace {

// "IP:port" of the address libcurl is about to connect to (the proxy's when there is one);
// empty for a family the gate does not know, which then opens without a slot.
std::string addressKey(const curl_sockaddr& address) {
    char text[INET6_ADDRSTRLEN] = {};
    unsigned port = 0;
    if (address.family == AF_INET && address.addrlen >= sizeof(sockaddr_in)) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address.addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (address.family == AF_INET6 && address.addrlen >= sizeof(sockaddr_in6)) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address.addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    } else {
        return {};
    }
    return std::string(text) + ":" + std::to_string(port);
}

}  // namespace

void GatedOpening::attachTo(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &GatedOpening::open);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &GatedOpening::connected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
}

void GatedOpening::release() {
    for (const ConnectionGate::Slot slot : slots_) {
        gate_.release(slot);
    }
    slots_.clear();
}

curl_socket_t GatedOpening::open(void* self, curlsocktype purpose, curl_sockaddr* address) {
    auto* opening = static_cast<GatedOpening*>(self);
    const std::string key = purpose == CURLSOCKTYPE_IPCXN ? addressKey(*address) : std::string();
    ConnectionGate::Slot slot = 0;
    if (!key.empty()) {
        slot = opening->gate_.take(key);
        if (slot == 0) {
            opening->refused_ = key;
            return CURL_SOCKET_BAD;
        }
    }
    const curl_socket_t socket =
        ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket == CURL_SOCKET_BAD) {
        opening->gate_.release(slot);
    } else if (slot != 0) {
        opening->slots_.push_back(slot);
    }
    return socket;
}

int GatedOpening::connected(void* self, char*, char*, int, int) {
    // Called for a connection used again too; its slots, if any, are all established by now.
    auto* opening = static_cast<GatedOpening*>(self);
    for (const ConnectionGate::Slot slot : opening->slots_) {
        opening->gate_.established(slot);
    }
    return CURL_PREREQFUNC_OK;
}

}  // namespace quill
