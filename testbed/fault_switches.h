#pragma once
// The sandbox's fault switches: real trouble on demand, set from the command line and changed
// at run time through the control path. Thread-safe; every request reads them anew.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace quill::sandbox {

// A set of item ids, or every id ("*").
struct ItemIdSet {
    bool all = false;
    std::set<std::string> ids;
    bool contains(const std::string& id) const { return all || ids.count(id) != 0; }
    bool empty() const { return !all && ids.empty(); }
};

enum class PictureFault {
    None,
    Stall,     // the answer never comes (until released)
    Reset,     // half the bytes, then the connection is cut
    Empty,     // 200 with an empty body
    NotFound,  // 404
    // 503 for the first request of each path, then the picture.
    Unavailable503Once,
    LoginPage,  // 200 with a login page (text/html) in the picture's place
};

// What a shop's or category's search page with a page number answers with instead.
enum class WalkPageFault {
    None,
    Block,        // 200 with the verification page
    Login,        // 302 to the login page on the main host
    Forbidden,    // 403
    Unavailable,  // 503
    Stall,        // no answer for up to stallSeconds (or until a switch changes), then the page
};

struct FaultSettings {
    int latencyMs = 0;  // added before every answer but the control path's
    // Added once more before the first answer on each new connection, standing in for the
    // round trips of a TCP (and TLS) handshake.
    int connectDelayMs = 0;
    // Every answer's body (but the control path's) goes out at most this many KiB a second,
    // per connection; 0 = as fast as it can.
    int bandwidthKbps = 0;
    std::string refusedKey;   // this app key is always refused
    int callLimit = 0;        // gateway calls per app key before "call limited"; 0 = none
    ItemIdSet stallItems;     // gateway calls for these ids never answer
    ItemIdSet truncateItems;  // the answer's XML is cut in half
    ItemIdSet error500Items;  // status 500 with an HTML body
    PictureFault pictureFault = PictureFault::None;
    std::string pictureMatch;  // the picture fault hits paths containing this; empty = all
    bool vendorEmpty = false;  // the vendor's app2.xml answers with an empty body
    bool vendorDrip = false;   // the vendor's app2.xml comes a byte every half second
    // app2.xml starts with an entry without appsecret and one with an empty appkey
    bool vendorIncomplete = false;
    int stallSeconds = 120;  // the longest a stalled answer waits
    // App key -> the refusal code its correctly signed calls get.
    std::map<std::string, int> keyErrors;
    int clockSkewSeconds = 0;     // added to the gateway's clock when it checks a time stamp
    ItemIdSet flakyItems;         // the first flakyTimes calls of each id stall
    ItemIdSet unavailableItems;   // the first flakyTimes calls of each id get a 503 page
    int flakyTimes = 1;           // counted per id since the switch (or this count) was set
    ItemIdSet blockPageItems;     // a verification page (HTML, status 200) instead of the XML
    ItemIdSet serviceErrorItems;  // the gateway's error 15 with a service-error sub-code
    // Item and shop pages carry "|", "||", CR and LF in their names and prices, and ids that
    // are not ids, as a hostile marketplace page could.
    bool hostileNames = false;
    int descriptionKb = 0;  // every description gets this many KiB of text more
    WalkPageFault walkFault = WalkPageFault::None;
    ItemIdSet walkFaultPages;  // page numbers the walk fault hits ("*": every one)
    int walkFaultTimes = 0;    // requests of each page address that get it; 0 = every one
};

class FaultSwitches {
  public:
    // Sets one switch by its control name (latency_ms, connect_delay_ms, bandwidth_kbps,
    // refuse_key, key_error,
    // clock_skew_seconds, call_limit, stall_items, flaky_items, flaky_times,
    // unavailable_items, block_page_items, service_error_items, truncate_items, error500_items,
    // picture_fault, picture_match, vendor_empty, vendor_incomplete, hostile_names, stall_seconds,
    // description_kb, walk_fault, walk_fault_pages, walk_fault_times) or "reset"
    // (every switch off). Returns an error text for an unknown name or a bad value, else the empty
    // text. Every change releases the answers now stalled.
    std::string apply(std::string_view name, std::string_view value);

    FaultSettings settings() const;

    // The switches as name=value lines (LF), in the control names.
    std::string describe() const;

    // Counts one request (every request but /control passes here) and waits the added
    // latency, if any. Returns at once once shut down.
    void addLatency() const;

    // Requests counted since the start or the last reset_counts ("requests.total").
    long requestCount() const { return requests_.load(); }
    void resetRequestCount() {
        requests_ = 0;
        connections_ = 0;
        mostWaiting_ = 0;
    }

    // Records how many connections a server's accept queue held at once ("accept_queue.most",
    // the most since the start or the last reset_counts). A queue seen full (the backlog + 1)
    // has most likely dropped a handshake.
    void noteWaitingConnections(int waiting);

    // Counts a new connection ("connections.total", like requests.total) and waits the
    // connection delay, if any, before its first answer.
    void addConnectionDelay() const;

    // Waits one slice of a paced body (see bandwidth_kbps), or returns at once when shut down.
    void paceSlice(std::chrono::milliseconds slice) const;

    // Count one gateway call for id when it is listed in flaky_items (unavailable_items);
    // true while it is among the first flaky_times calls of that id since the switch was set.
    bool flakyCall(const std::string& id);
    bool unavailableCall(const std::string& id);
    // Counts one request of a picture path hit by picture_fault=503once; true for the first
    // since picture_fault or picture_match was set.
    bool firstPictureRequest(const std::string& path);
    // The fault for a search page request (target: path and query) of that page number,
    // counted per target since walk_fault, walk_fault_pages or walk_fault_times was set.
    WalkPageFault walkPageFault(const std::string& target, int page);

    // Holds the calling request for up to stallSeconds; returns early when a switch changes
    // or the sandbox shuts down.
    void stall() const;

    // Releases every stalled request and stops all later waits.
    void shutdown();

  private:
    // Waits that long, or until shut down.
    void waitUnlessShutDown(int ms) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    FaultSettings settings_;
    // Calls per id (requests per picture path) under the "first N" switches since each was
    // set.
    std::map<std::string, int> flakySeen_;
    std::map<std::string, int> unavailableSeen_;
    std::map<std::string, int> picturesSeen_;
    std::map<std::string, int> walkPagesSeen_;
    std::uint64_t generation_ = 0;
    bool shutDown_ = false;
    mutable std::atomic<long> requests_{0};
    mutable std::atomic<long> connections_{0};
    std::atomic<int> mostWaiting_{0};
};

}  // namespace quill::sandbox
