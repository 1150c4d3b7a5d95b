#pragma once
// One transfer's new connections as the ConnectionGate sees them: set on its easy handle, it
// asks the gate for a slot before libcurl opens a socket (a kept connection used again asks
// nothing) and tells it when the connection is established.
//
// A refused opening ends the transfer with CURLE_COULDNT_CONNECT without a packet sent;
// heldBack() tells that apart from a real failure, and the owner adds the same easy handle to
// its multi handle again once retryAt() has come (or a Waiter woke it). Used by the thread that
// runs the transfer.

#include <curl/curl.h>

#include <string>
#include <vector>

#include "web/connection_gate.h"

namespace quill {

class GatedOpening {
  public:
    explicit GatedOpening(ConnectionGate& gate = ConnectionGate::process()) : gate_(gate) {}
    ~GatedOpening() { release(); }
    GatedOpening(const GatedOpening&) = delete;
    GatedOpening& operator=(const GatedOpening&) = delete;

    void attachTo(CURL* easy);

    // True when libcurl ended the transfer with result only because the gate refused its
    // connection: it has not failed, it has not started.
    bool heldBack(CURLcode result) const {
        return result == CURLE_COULDNT_CONNECT && !refused_.empty();
    }
    // When the held-back transfer may be added again.
    ConnectionGate::Clock::time_point retryAt() const { return gate_.retryAt(refused_); }
    ConnectionGate& gate() const { return gate_; }

    // Frees the slots of the transfer that ended (or was held back).
    void release();
    // Forgets the refusal, before the held-back transfer is added again.
    void again() { refused_.clear(); }

  private:
    static curl_socket_t open(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int connected(void* self, char* remoteIp, char* localIp, int remotePort, int localPort);

    ConnectionGate& gate_;
    std::vector<ConnectionGate::Slot> slots_;
    std::string refused_;  // the address of the refused opening
};

}  // namespace quill
