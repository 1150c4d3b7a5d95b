#pragma once
// The page walk: five threads read every search page of a shop or category and append a row
// for every item link found, page by page in page order, each item once.
//
// Each walk keeps its own target and page counter: a second intake, or a change of mode in
// the header bar, starts or affects only later walks, so every walk reads all of its pages.
// A page that does not answer as a listing page is read again after each retry wait, then
// logged as failed; the walk goes on with the others.

#include <stop_token>
#include <string>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "intake/intake_end.h"
#include "intake/intake_mode.h"
#include "intake/listing_page.h"
#include "intake/page_fetch.h"
#include "settings/endpoints.h"

namespace quill {

// The parameters of one walk.
struct EnumerationTarget {
    IntakeMode mode = IntakeMode::None;  // Shop or List
    std::string host;                    // the shop's host (and port), no scheme, no path
    bool secure = false;  // the shop's pages are read over https: the address typed said so
    int keyKind = 0;      // 1: "scid=" key, 2: "catId=" or "category-" id
    std::string categoryKey;
    int pageCount = 0;
};

// The address of page p of the walk; empty for a target that names no walk.
std::string walkPageAddress(const EnumerationTarget& target, int page);

// What a walk works with besides its target.
struct WalkContext {
    ItemList& list;
    ActivityLog& log;
    Endpoints endpoints;
    TaskRunner& tasks;
    PageFetch fetch;
    PageRetryWaits waits;
    std::stop_token stop;  // the seller's stop: the walk ends between pages, the page read
                           // now is cancelled, and the end line says it stopped
};

// Starts the five tasks of a walk and returns at once. onEnd gets the tally (begun as
// `tally`, which carries the shop's announced count) once the last thread is done, after the
// walk's end lines; not when the program closes meanwhile.
void startPageWalk(EnumerationTarget target, WalkContext context, IntakeEnd tally,
                   IntakeEndHandler onEnd);

}  // namespace quill
