#pragma once
// The sandbox's listening sockets and the pool their connections are served on.

#include <functional>

#include <httplib.h>

#include "fault_switches.h"

namespace quill::sandbox {

class ListeningServer : public httplib::Server {
  public:
    // The library listens with an accept queue of 5; a burst of workers, walkers and picture
    // downloads would see refused connections and retry a second later. A test of that burst
    // asks for a short queue.
    void setBacklog(int backlog);

    // Connections the kernel holds for this server, not yet accepted.
    int waitingConnections() const;
};

// Hands the connections of every server to one pool. Shutting a server's queue down does
// nothing: the pool is shut down once, after every server has stopped.
class SharedQueue : public httplib::TaskQueue {
  public:
    SharedQueue(httplib::TaskQueue& pool, const ListeningServer& server, FaultSwitches& faults)
        : pool_(pool), server_(server), faults_(faults) {}
    // Each task serves one accepted connection, all its requests, on one pool thread. Called by
    // the accept loop right after an accept: the one accepted and those still queued behind it
    // waited together.
    void enqueue(std::function<void()> fn) override;
    void shutdown() override {}

  private:
    httplib::TaskQueue& pool_;
    const ListeningServer& server_;
    FaultSwitches& faults_;
};

// True for the first request of a connection on this pool thread, once.
bool firstRequestOfConnection();

}  // namespace quill::sandbox
