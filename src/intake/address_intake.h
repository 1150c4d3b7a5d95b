#pragma once
// "添加到列表": turning the typed address into list rows, or into a page walk.

#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "intake/intake_end.h"
#include "intake/intake_mode.h"
#include "intake/listing_page.h"
#include "intake/page_fetch.h"
#include "intake/page_walk.h"
#include "settings/endpoints.h"

namespace quill {

class AddressIntake {
  public:
    // Pages are read with fetch: fetchWebPage unless a test puts a stand-in between; a page
    // that fails is read again after each of the waits.
    AddressIntake(ItemList& list, ActivityLog& log, Endpoints endpoints, TaskRunner& tasks,
                  PageFetch fetch = fetchWebPage, PageRetryWaits waits = defaultPageRetryWaits());

    // Fetches what the address needs, appends the row (unless its item is listed already) or
    // starts the page walk, and logs as it goes. Pasted share text gives its first web
    // address. An address holding a control byte is refused before any request. It blocks
    // while it fetches: a front end calls it off its own thread (as a task, whose stop request
    // cancels the fetch: the program is closing). onEnd gets what the intake got once it is
    // over, its walk included, on whichever thread ends it; not when stop was requested.
    void addToList(std::string_view addressBoxText, IntakeMode mode, std::stop_token stop = {},
                   IntakeEndHandler onEnd = {});

    // The seller's stop: every intake and walk going now ends at once, keeping the rows it
    // added, and says so in the log. Later intakes are not affected.
    void stopAdding();

    // The parameters of the latest walk.
    EnumerationTarget lastTarget() const;

    // Waits for every page walk started so far to end (for tests and the CLI).
    void waitForWalks() { tasks_.waitFor(TaskKind::PageWalk); }

    // Walks beyond this many pages are refused: no shop has them, and a hostile page could
    // otherwise keep five threads busy for ever.
    static constexpr int kMaxPages = 10000;

  private:
    // Each step returns the tally so far, or nothing when a walk took the intake over.
    std::optional<IntakeEnd> itemSteps(const std::string& address, const std::stop_token& stop);
    std::optional<IntakeEnd> shopSteps(const std::string& address, const std::stop_token& stop,
                                       const IntakeEndHandler& onEnd);
    std::optional<IntakeEnd> listSteps(const std::string& address, const std::stop_token& stop,
                                       const IntakeEndHandler& onEnd);
    // The page that announces the counts, read as a walk reads its pages: after the tries, a
    // page that is no listing page is logged as failed and its text (often none) is used.
    std::string readCountPage(const std::string& address, const std::string& host,
                              const std::stop_token& stop, IntakeEnd& tally);
    std::optional<IntakeEnd> countSteps(const std::string& page, EnumerationTarget target,
                                        IntakeEnd tally, const IntakeEndHandler& onEnd);
    void log(std::string_view message) { log_.appendTimed(message); }
    std::stop_token sellerStop() const;

    ItemList& list_;
    ActivityLog& log_;
    const Endpoints endpoints_;
    TaskRunner& tasks_;
    const PageFetch fetch_;
    const PageRetryWaits waits_;
    mutable std::mutex targetMutex_;  // guards the last target and the seller's stop
    std::stop_source sellerStop_;
    EnumerationTarget lastTarget_;
};

}  // namespace quill
