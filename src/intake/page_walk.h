#pragma once
// The page walk: five threads read every search page of a shop or category and append a row
// for every item link found.
//
// Each walk keeps its own target and page counter: a second intake, or a change of mode in
// the header bar, starts or affects only later walks, so every walk reads all of its pages.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "intake/intake_mode.h"
#include "settings/endpoints.h"

namespace quill {

// The parameters of one walk.
struct EnumerationTarget {
    IntakeMode mode = IntakeMode::None;  // Shop or List
    std::string host;                    // the shop's host (and port), no scheme, no path
    int keyKind = 0;                     // 1: "scid=" key, 2: "catId=" or "category-" id
    std::string categoryKey;
    int pageCount = 0;
};

// The address of page p of the walk; empty for a target that names no walk.
std::string walkPageAddress(const EnumerationTarget& target, int page);

// Tracks walk threads so that a front end or a test can wait for every walk to end.
class WalkThreads {
  public:
    void started();
    void ended();
    void waitForAll();
    int alive() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int alive_ = 0;
};

// Starts the five threads of a walk and returns at once.
void startPageWalk(EnumerationTarget target, ItemList& list, ActivityLog& log,
                   const Endpoints& endpoints, const std::shared_ptr<WalkThreads>& threads);

}  // namespace quill
