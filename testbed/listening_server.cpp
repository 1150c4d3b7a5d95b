#include "listening_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <sys/socket.h>

#include <utility>

namespace quill::sandbox {
namespace {

// Set on the pool thread that starts serving a connection, cleared by its first request.
thread_local bool tNewConnection = false;

}  // namespace

void ListeningServer::setBacklog(int backlog) {
    ::listen(svr_sock_, backlog);
}

int ListeningServer::waitingConnections() const {
    tcp_info info{};
    socklen_t length = sizeof info;
    // For a listening socket the kernel reports its accept queue's length as unacked.
    if (getsockopt(svr_sock_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return 0;
    }
    return static_cast<int>(info.tcpi_unacked);
}

void SharedQueue::enqueue(std::function<void()> fn) {
    faults_.noteWaitingConnections(server_.waitingConnections() + 1);
    pool_.enqueue([fn = std::move(fn)] {
        tNewConnection = true;
        fn();
    });
}

bool firstRequestOfConnection() {
    return std::exchange(tNewConnection, false);
}

}  // namespace quill::sandbox
