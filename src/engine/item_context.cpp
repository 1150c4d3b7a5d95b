/*
 * Hands the output of an item's steps to the places its context names. An optional place left null
 * drops the call, except that log lines then go through the gate to the run's log.
 */
#include "engine/item_context.h"

#include "common/time_text.h"
#include "engine/held_lines.h"

namespace quill {

// Steady clock, so a change of the system time cannot distort the waits measured from it.
std::int64_t RunNotices::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ItemContext::logTimed(std::string_view message) const {
    std::string line = timeText();
    line += message;
    if (heldLines != nullptr) {
        heldLines->write(std::move(line));
        return;
    }
    gate.outputLine(log, std::move(line));
}

void ItemContext::fail(ItemFailure failure) const {
    if (failures != nullptr) {
        failures->push_back(std::move(failure));
    }
}

std::string ItemContext::position() const {
    return std::to_string(row) + "/" + std::to_string(total);
}

void ItemContext::expectPicture(const std::string& address) const {
    if (downloads != nullptr) {
        downloads->expect(address);
    }
}

}  // namespace quill
