#pragma once
// Trying a transfer again when its fault may be gone a moment later (a time-out, a refused
// or broken connection, an HTTP 5xx), never for an answer that says no.

#include <chrono>
#include <vector>

#include "engine/run_gate.h"
#include "web/transfer_outcome.h"

namespace quill {

// The waits before the second and the third try.
using RetryWaits = std::vector<std::chrono::milliseconds>;

inline RetryWaits defaultRetryWaits() {
    using namespace std::chrono_literals;
    return {1000ms, 3000ms};
}

// Runs attempt, a callable giving a TransferOutcome, and again after each wait while the
// outcome is transient. Stop and pause act during the waits; a stopped run tries no more.
template <typename Attempt>
TransferOutcome withRetries(RunGate& gate, const RetryWaits& waits, Attempt&& attempt) {
    TransferOutcome outcome = attempt();
    for (const std::chrono::milliseconds wait : waits) {
        if (!outcome.transient() || !gate.sleepFor(wait)) {
            break;
        }
        outcome = attempt();
    }
    return outcome;
}

}  // namespace quill
