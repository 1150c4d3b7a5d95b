#pragma once
// The gateway call for a worker's next item, made on a thread of the worker's own while the
// worker reads this item's description and pictures: an item then costs about one round of
// the network, not two.
//
// The thread has its own document, matchers and connections: the worker's are not shared.
// The call passes the run's gate as every call does (a pause holds it, a stop ends it), and
// what it logs waits until the worker starts the item (engine/held_lines.h). Between start()
// and take() the call's members are its thread's alone; take() joins the thread before the
// worker reads them.

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/held_lines.h"
#include "engine/item_context.h"
#include "gateway/credential_pool.h"
#include "web/connection_cache.h"

namespace quill {

class CallAhead {
  public:
    CallAhead(RunGate& gate, ActivityLog& log, bool keepConnections);

    // The item being called for, 0 when none.
    int item() const { return item_; }
    // Starts the call for the item `row` of the worker whose context is given.
    void start(const ItemContext& worker, int row, std::string itemId, CredentialPool& pool,
               std::chrono::milliseconds busyWait);
    // Waits for the call, its log lines going out from now on, and leaves its answer in xml:
    // what fetchItem gives. The call is then done with.
    std::optional<ItemFailure> take(XmlDocument& xml);

  private:
    XmlDocument xml_;
    RegexMatcher pictureMatcher_;
    RegexMatcher characterMatcher_;
    std::optional<ConnectionCache> connections_;
    HeldLines lines_;
    std::optional<ItemFailure> failure_;
    int item_ = 0;
    std::jthread thread_;  // last: joined before the members it uses go
};

}  // namespace quill
