/*
 * Keeps the switch settings and the "first N" counters behind one mutex and carries out the waits.
 * apply() parses a value into the settings, restarts the counters that depend on that switch and
 * wakes the sleepers; describe() writes the settings back as text. Request-side methods take the
 * same mutex to read or count, while the running totals are atomics outside it. Waits give the
 * mutex up while they sleep, so a switch can be changed while requests hang.
 */
#include "fault_switches.h"

#include <charconv>
#include <utility>

#include "gateway_answer.h"

namespace quill::sandbox {
namespace {

// Takes "12" but refuses "", "12x", " 12", "+12", "-1" and a number too large for int. out changes
// only on success.
bool parseCount(std::string_view text, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
        return false;
    }
    out = value;
    return true;
}

// Like parseCount, but "-300" is accepted too, as a clock may run behind; "+300" is still refused.
bool parseSigned(std::string_view text, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return false;
    }
    out = value;
    return true;
}

// An empty value means on, so a flag named without a value is switched on.
bool parseFlag(std::string_view text, bool& out) {
    if (text == "1" || text == "true" || text == "on" || text.empty()) {
        out = true;
        return true;
    }
    if (text == "0" || text == "false" || text == "off") {
        out = false;
        return true;
    }
    return false;
}

// "id,id,..." or "*"; the empty text clears the set.
ItemIdSet parseIds(std::string_view text) {
    // Cannot fail, so apply() has no result to check. "1,,2,1" gives the ids 1 and 2; spaces are
    // not trimmed and become part of an id. Ids named next to "*" are stored but make no
    // difference to contains().
    ItemIdSet set;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        // Without a comma the count is npos, and substr then takes all that is left.
        const std::string_view id = text.substr(0, comma);
        if (id == "*") {
            set.all = true;
        } else if (!id.empty()) {
            set.ids.emplace(id);
        }
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return set;
}

// "KEY:CODE,KEY:CODE,..." where CODE is one of the platform's refusals; the empty text clears
// the map. Leaves out untouched on a bad piece.
bool parseKeyErrors(std::string_view text, std::map<std::string, int>& out) {
    std::map<std::string, int> keys;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        // Move on before looking at the piece, or the continue below would meet the same empty
        // piece forever.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (piece.empty()) {
            continue;
        }
        // The last colon splits here, so a key may hold colons itself: "a:b:29" is key "a:b" with
        // code 29.
        const std::size_t colon = piece.rfind(':');
        int code = 0;
        // Asking platformRefusal() keeps out codes that have no answer to send: 29 passes, 30
        // fails the whole text.
        if (colon == std::string_view::npos || colon == 0 ||
            !parseCount(piece.substr(colon + 1), code) || !platformRefusal(code)) {
            return false;
        }
        // A key named twice keeps its last code.
        keys[std::string(piece.substr(0, colon))] = code;
    }
    out = std::move(keys);
    return true;
}

// Writes the form parseKeyErrors() reads, though sorted by key rather than in the order given.
std::string keyErrorsText(const std::map<std::string, int>& keys) {
    std::string text;
    for (const auto& [key, code] : keys) {
        text += (text.empty() ? "" : ",") + key + ":" + std::to_string(code);
    }
    return text;
}

// The inverse of parseIds(), except that "*" hides ids listed beside it.
std::string idsText(const ItemIdSet& set) {
    if (set.all) {
        return "*";
    }
    std::string text;
    for (const auto& id : set.ids) {
        text += (text.empty() ? "" : ",") + id;
    }
    return text;
}

// Serves both directions, parsing in apply() and printing in describe(). An enum value without a
// row here could not be set and would print as empty text.
constexpr std::pair<PictureFault, std::string_view> kPictureFaults[] = {
    {PictureFault::None, "none"},      {PictureFault::Stall, "stall"},
    {PictureFault::Reset, "reset"},    {PictureFault::Empty, "empty"},
    {PictureFault::NotFound, "404"},   {PictureFault::Unavailable503Once, "503once"},
    {PictureFault::LoginPage, "html"},
};

constexpr std::pair<WalkPageFault, std::string_view> kWalkFaults[] = {
    {WalkPageFault::None, "none"},       {WalkPageFault::Block, "block"},
    {WalkPageFault::Login, "login"},     {WalkPageFault::Forbidden, "403"},
    {WalkPageFault::Unavailable, "503"}, {WalkPageFault::Stall, "stall"},
};

// A switch whose value is one of the names in the table.
template <typename Choice, std::size_t N>
bool parseChoice(std::string_view value, const std::pair<Choice, std::string_view> (&table)[N],
                 Choice& out) {
    // The match is exact and case-sensitive, and a miss leaves out as it was.
    for (const auto& [choice, text] : table) {
        if (value == text) {
            out = choice;
            return true;
        }
    }
    return false;
}

template <typename Choice, std::size_t N>
std::string choiceText(Choice choice, const std::pair<Choice, std::string_view> (&table)[N]) {
    for (const auto& [c, text] : table) {
        if (c == choice) {
            return std::string(text);
        }
    }
    return {};
}

}  // namespace

// Holds the mutex from the parsing to the wake-up, so no request sees a new setting next to
// counters left from the old one.
std::string FaultSwitches::apply(std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    FaultSettings& s = settings_;
    bool ok = true;
    if (name == "reset") {
        // Only the settings go back to their defaults here. The request totals and the shutdown
        // flag live outside them and survive a reset.
        s = FaultSettings{};
    } else if (name == "latency_ms") {
        ok = parseCount(value, s.latencyMs);
    } else if (name == "connect_delay_ms") {
        ok = parseCount(value, s.connectDelayMs);
    } else if (name == "bandwidth_kbps") {
        ok = parseCount(value, s.bandwidthKbps);
    } else if (name == "refuse_key") {
        s.refusedKey = std::string(value);
    } else if (name == "key_error") {
        ok = parseKeyErrors(value, s.keyErrors);
    } else if (name == "clock_skew_seconds") {
        ok = parseSigned(value, s.clockSkewSeconds);
    } else if (name == "call_limit") {
        ok = parseCount(value, s.callLimit);
    } else if (name == "stall_items") {
        s.stallItems = parseIds(value);
    } else if (name == "flaky_items") {
        s.flakyItems = parseIds(value);
    } else if (name == "unavailable_items") {
        s.unavailableItems = parseIds(value);
    } else if (name == "flaky_times") {
        ok = parseCount(value, s.flakyTimes);
    } else if (name == "block_page_items") {
        s.blockPageItems = parseIds(value);
    } else if (name == "service_error_items") {
        s.serviceErrorItems = parseIds(value);
    } else if (name == "truncate_items") {
        s.truncateItems = parseIds(value);
    } else if (name == "error500_items") {
        s.error500Items = parseIds(value);
    } else if (name == "picture_fault") {
        ok = parseChoice(value, kPictureFaults, s.pictureFault);
    } else if (name == "picture_match") {
        s.pictureMatch = std::string(value);
    } else if (name == "vendor_empty") {
        ok = parseFlag(value, s.vendorEmpty);
    } else if (name == "vendor_drip") {
        ok = parseFlag(value, s.vendorDrip);
    } else if (name == "vendor_incomplete") {
        ok = parseFlag(value, s.vendorIncomplete);
    } else if (name == "hostile_names") {
        ok = parseFlag(value, s.hostileNames);
    } else if (name == "description_kb") {
        ok = parseCount(value, s.descriptionKb) && s.descriptionKb <= 1024 * 1024;
    } else if (name == "walk_fault") {
        ok = parseChoice(value, kWalkFaults, s.walkFault);
    } else if (name == "walk_fault_pages") {
        s.walkFaultPages = parseIds(value);
    } else if (name == "walk_fault_times") {
        ok = parseCount(value, s.walkFaultTimes);
    } else if (name == "stall_seconds") {
        ok = parseCount(value, s.stallSeconds);
    } else {
        return "unknown switch: " + std::string(name);
    }
    // Leaves before the counters and the wake-up, so a mistyped value neither restarts a count nor
    // releases a stalled request.
    if (!ok) {
        return "bad value for " + std::string(name) + ": " + std::string(value);
    }
    // Setting a "first N" switch anew (or its count) starts its calls from nothing.
    if (name == "reset" || name == "flaky_items" || name == "flaky_times") {
        flakySeen_.clear();
    }
    // flaky_times is the limit for both flaky and unavailable items, so changing it restarts both
    // counts, while each list restarts just its own.
    if (name == "reset" || name == "unavailable_items" || name == "flaky_times") {
        unavailableSeen_.clear();
    }
    if (name == "reset" || name == "picture_fault" || name == "picture_match") {
        picturesSeen_.clear();
    }
    // The prefix covers walk_fault, walk_fault_pages and walk_fault_times; a new switch named this
    // way would restart the count as well.
    if (name == "reset" || name.starts_with("walk_fault")) {
        walkPagesSeen_.clear();
    }
    // Stalled requests compare this number with the one they started with. The timed waits share
    // the condition variable and wake too, but their condition looks at shutDown_ alone, so they
    // sleep on for the rest of their time.
    ++generation_;
    wake_.notify_all();
    return {};
}

// The && stops before the increment for an id not listed, so such calls are not counted. With
// flakyTimes 2, calls one and two return true and the third false; with 0, none does.
bool FaultSwitches::flakyCall(const std::string& id) {
    std::lock_guard lock(mutex_);
    return settings_.flakyItems.contains(id) && ++flakySeen_[id] <= settings_.flakyTimes;
}

// Counts whatever path it is given without looking at the settings, so call it only once the
// picture fault is known to apply.
bool FaultSwitches::firstPictureRequest(const std::string& path) {
    std::lock_guard lock(mutex_);
    return ++picturesSeen_[path] == 1;
}

// Has its own counters, so an id in both lists can use up flakyTimes in each separately.
bool FaultSwitches::unavailableCall(const std::string& id) {
    std::lock_guard lock(mutex_);
    return settings_.unavailableItems.contains(id) &&
           ++unavailableSeen_[id] <= settings_.flakyTimes;
}

// The page number decides whether the fault applies, but the count is per target: page 2 of two
// shops is counted twice over, once for each address.
WalkPageFault FaultSwitches::walkPageFault(const std::string& target, int page) {
    std::lock_guard lock(mutex_);
    const FaultSettings& s = settings_;
    // Requests that are not hit leave before the increment and use up none of walkFaultTimes.
    if (s.walkFault == WalkPageFault::None || !s.walkFaultPages.contains(std::to_string(page))) {
        return WalkPageFault::None;
    }
    const int seen = ++walkPagesSeen_[target];
    // With walkFaultTimes 1, the first request of a target gets the fault and a repeat gets the
    // page.
    return s.walkFaultTimes == 0 || seen <= s.walkFaultTimes ? s.walkFault : WalkPageFault::None;
}

// Returns a copy, so a caller works with one consistent set of values even if a switch changes
// meanwhile, and needs no lock to read it.
FaultSettings FaultSwitches::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

// Works from one snapshot and holds no lock while it builds the text. settings() locks the mutex
// itself, and a std::mutex must not be locked twice by one thread.
std::string FaultSwitches::describe() const {
    const FaultSettings s = settings();
    const std::string pictureFault = choiceText(s.pictureFault, kPictureFaults);
    std::string text;
    text += "latency_ms=" + std::to_string(s.latencyMs) + "\n";
    text += "connect_delay_ms=" + std::to_string(s.connectDelayMs) + "\n";
    text += "bandwidth_kbps=" + std::to_string(s.bandwidthKbps) + "\n";
    text += "refuse_key=" + s.refusedKey + "\n";
    text += "key_error=" + keyErrorsText(s.keyErrors) + "\n";
    text += "clock_skew_seconds=" + std::to_string(s.clockSkewSeconds) + "\n";
    text += "call_limit=" + std::to_string(s.callLimit) + "\n";
    text += "stall_items=" + idsText(s.stallItems) + "\n";
    text += "flaky_items=" + idsText(s.flakyItems) + "\n";
    text += "unavailable_items=" + idsText(s.unavailableItems) + "\n";
    text += "flaky_times=" + std::to_string(s.flakyTimes) + "\n";
    text += "block_page_items=" + idsText(s.blockPageItems) + "\n";
    text += "service_error_items=" + idsText(s.serviceErrorItems) + "\n";
    text += "truncate_items=" + idsText(s.truncateItems) + "\n";
    text += "error500_items=" + idsText(s.error500Items) + "\n";
    text += "picture_fault=" + pictureFault + "\n";
    text += "picture_match=" + s.pictureMatch + "\n";
    text += std::string("vendor_empty=") + (s.vendorEmpty ? "1" : "0") + "\n";
    text += std::string("vendor_drip=") + (s.vendorDrip ? "1" : "0") + "\n";
    text += std::string("vendor_incomplete=") + (s.vendorIncomplete ? "1" : "0") + "\n";
    text += std::string("hostile_names=") + (s.hostileNames ? "1" : "0") + "\n";
    text += "stall_seconds=" + std::to_string(s.stallSeconds) + "\n";
    text += "description_kb=" + std::to_string(s.descriptionKb) + "\n";
    text += "walk_fault=" + choiceText(s.walkFault, kWalkFaults) + "\n";
    text += "walk_fault_pages=" + idsText(s.walkFaultPages) + "\n";
    text += "walk_fault_times=" + std::to_string(s.walkFaultTimes) + "\n";
    // These last three lines are counters, read after the snapshot; apply() knows no switch by
    // their names.
    text += "requests.total=" + std::to_string(requestCount()) + "\n";
    text += "connections.total=" + std::to_string(connections_.load()) + "\n";
    text += "accept_queue.most=" + std::to_string(mostWaiting_.load()) + "\n";
    return text;
}

// Counts before it waits, so a request still being delayed is already in the total. settings() has
// released the mutex by the time the wait takes it.
void FaultSwitches::addLatency() const {
    ++requests_;
    waitUnlessShutDown(settings().latencyMs);
}

// Separate from addLatency(): a request that passes through both with 50 ms and 100 ms set waits
// 150 ms.
void FaultSwitches::addConnectionDelay() const {
    ++connections_;
    waitUnlessShutDown(settings().connectDelayMs);
}

// Raises the maximum without a lock. A failed exchange loads the current value into most, so if
// this thread brings 5 and another has just stored 7, the loop ends and 7 stays.
void FaultSwitches::noteWaitingConnections(int waiting) {
    int most = mostWaiting_.load();
    while (waiting > most && !mostWaiting_.compare_exchange_weak(most, waiting)) {
    }
}

// A slice of zero returns without waiting, and a changed switch does not cut a slice short.
void FaultSwitches::paceSlice(std::chrono::milliseconds slice) const {
    waitUnlessShutDown(static_cast<int>(slice.count()));
}

// The condition is tested before sleeping, so after shutdown this returns at once. Many requests
// can wait here together, as each gives up the mutex while asleep.
void FaultSwitches::waitUnlessShutDown(int ms) const {
    if (ms > 0) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return shutDown_; });
    }
}

// The generation is read under the same lock that apply() needs to change it, so no change can
// slip in between the reading and the wait. The time limit is taken at the start; 0 seconds does
// not hold the request.
void FaultSwitches::stall() const {
    std::unique_lock lock(mutex_);
    const std::uint64_t start = generation_;
    wake_.wait_for(lock, std::chrono::seconds(settings_.stallSeconds),
                   [&] { return shutDown_ || generation_ != start; });
}

// The flag is set under the mutex, otherwise a waiter that had just tested it could miss the
// wake-up and sleep its full time. Nothing here clears it again, so shutdown is final.
void FaultSwitches::shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    wake_.notify_all();
}

}  // namespace quill::sandbox
