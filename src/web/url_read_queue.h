#pragma once
// Downloads queued ahead and run several at once on the calling thread, over the connections of
// one ConnectionCache. Each is taken by its address, so the taker gets them in its own order
// whatever order they finished in; a download's bytes and outcome are urlRead's.
//
//     UrlReadQueue queue(connections, 6, stop, {open, waitOpen});
//     for (const auto& a : addresses) queue.add(a);
//     for (const auto& a : addresses) { TransferOutcome o; auto bytes = queue.take(a, o); ... }
//
// Used by one thread. While a queue has downloads running, nothing else may transfer on its
// ConnectionCache.

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "web/connection_cache.h"
#include "web/connection_gate.h"
#include "web/transfer_outcome.h"
#include "web/url_read_transfer.h"

namespace quill {

// When queued downloads may start.
struct UrlReadStart {
    // Asked before each start, without waiting: false holds the download back.
    std::function<bool()> open;
    // Called when the download being taken cannot start and none is running: waits until
    // downloads may start; false ends the take as stopped.
    std::function<bool()> waitOpen;
};

class UrlReadQueue {
  public:
    // At most atOnce downloads run at a time, and no more than twice that many are running or
    // finished and not yet taken, so memory stays bounded however far ahead the queue is.
    // A stop request cancels every running download at once.
    UrlReadQueue(ConnectionCache& connections, int atOnce, std::stop_token stop,
                 UrlReadStart start);
    ~UrlReadQueue();
    UrlReadQueue(const UrlReadQueue&) = delete;
    UrlReadQueue& operator=(const UrlReadQueue&) = delete;

    void add(std::string address);

    // The download of address queued first and not yet taken, run to its end while the others
    // go on: its bytes as urlRead gives them, how it went in outcome. Nothing when no download
    // of address waits in the queue.
    std::optional<std::string> take(std::string_view address, TransferOutcome& outcome);

  private:
    // Held: refused a new connection by the ConnectionGate, out of the multi handle until a
    // slot frees; it counts as running.
    enum class State { Queued, Running, Held, Done, Taken };
    struct Entry {
        std::string address;
        State state = State::Queued;
        std::unique_ptr<UrlReadTransfer> transfer;
        std::string bytes;
        TransferOutcome outcome;
    };

    void start(std::size_t index);
    // Starts queued downloads in queue order while the limits allow.
    void fill();
    // Moves the downloads libcurl has finished to Done, those held back to Held.
    void collectFinished();
    // Adds the held downloads whose address has a free slot again; how long until the next
    // may have one, at most cap ms.
    int resumeHeld(int cap);
    // Ends every running download with this outcome.
    void cancelRunning(const TransferOutcome& outcome);

    ConnectionCache& connections_;
    const int atOnce_;
    std::stop_token stop_;
    UrlReadStart start_;
    std::vector<Entry> entries_;
    std::size_t nextQueued_ = 0;  // no queued entry before it
    int running_ = 0;
    int finished_ = 0;  // Done, not yet taken
    int held_ = 0;
    // Woken by the gate while downloads are held.
    std::optional<ConnectionGate::Waiter> slotWaiter_;
};

}  // namespace quill
