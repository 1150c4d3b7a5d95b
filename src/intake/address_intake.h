#pragma once
// "添加到列表": turning the typed address into list rows, or into a page walk.

#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "intake/intake_mode.h"
#include "intake/page_walk.h"
#include "settings/endpoints.h"

namespace quill {

class AddressIntake {
  public:
    // Pages are read with fetch: fetchWebPage unless a test puts a stand-in between.
    AddressIntake(ItemList& list, ActivityLog& log, Endpoints endpoints, TaskRunner& tasks,
                  PageFetch fetch = fetchWebPage);

    // Fetches what the address needs, appends the row or starts the page walk, and logs as it
    // goes. An address holding a control byte is refused before any request. It blocks while it
    // fetches: a front end calls it off its own thread (as a task, whose stop request cancels the
    // fetch).
    void addToList(std::string_view addressBoxText, IntakeMode mode, std::stop_token stop = {});

    // The parameters of the latest walk.
    EnumerationTarget lastTarget() const;

    // Waits for every page walk started so far to end (for tests and the CLI).
    void waitForWalks() { tasks_.waitFor(TaskKind::PageWalk); }

    // Walks beyond this many pages are refused: no shop has them, and a hostile page could
    // otherwise keep five threads busy for ever.
    static constexpr int kMaxPages = 10000;

  private:
    void itemSteps(const std::string& address, const std::stop_token& stop);
    void shopSteps(const std::string& address, const std::stop_token& stop);
    void listSteps(const std::string& address, const std::stop_token& stop);
    void countSteps(const std::string& page, EnumerationTarget target);
    void log(std::string_view message) { log_.appendTimed(message); }

    ItemList& list_;
    ActivityLog& log_;
    const Endpoints endpoints_;
    TaskRunner& tasks_;
    const PageFetch fetch_;
    mutable std::mutex targetMutex_;
    EnumerationTarget lastTarget_;
};

}  // namespace quill
