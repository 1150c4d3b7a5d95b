#pragma once
// The gateway at /router/rest: checks each call, applies the fault switches, answers with the
// item or an error, and counts the calls of each app key.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue.h"
#include "credentials.h"
#include "fault_switches.h"
#include "item_changes.h"

namespace quill::sandbox {

struct GatewayReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

class GatewayService {
  public:
    GatewayService(const Catalogue& catalogue, std::vector<Credential> credentials,
                   int timeWindowSeconds, FaultSwitches& faults);

    // One call, from the raw request target ("/router/rest?..."). May block while the call's
    // item is set to stall.
    GatewayReply answer(const std::string& target);

    // Counters as name=value lines: calls.total, calls.KEY, calls.item.ID, answers.item,
    // answers.error.CODE. calls.item.ID counts every call for the id, faulted ones included.
    std::string describeCounts() const;
    // Sets every counter, the per-key call counts of the call limit included, back to 0.
    void resetCounts();
    // How the items have changed since the catalogue was made.
    ItemChanges& changes() { return changes_; }

  private:
    const Catalogue& catalogue_;
    const std::vector<Credential> credentials_;
    const int timeWindowSeconds_;
    FaultSwitches& faults_;
    ItemChanges changes_;

    mutable std::mutex mutex_;
    int totalCalls_ = 0;
    std::map<std::string, int> callsByKey_;
    std::map<std::string, int> callsById_;
    int itemAnswers_ = 0;
    std::map<int, int> errorsByCode_;
};

}  // namespace quill::sandbox
