#pragma once
// The page walk: five threads read every search page of a shop or category and append a row
// for every item link found, page by page in page order.
//
// Each walk keeps its own target and page counter: a second intake, or a change of mode in
// the header bar, starts or affects only later walks, so every walk reads all of its pages.

#include <functional>
#include <stop_token>
#include <string>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "intake/intake_mode.h"
#include "settings/endpoints.h"

namespace quill {

// Reads one page for the intake or a walk: the text of its body (pageText), empty when
// nothing came. A stop request cancels it.
using PageFetch =
    std::function<std::string(const std::string& address, const std::stop_token& stop)>;

// httpFetch, the body through pageText.
std::string fetchWebPage(const std::string& address, const std::stop_token& stop);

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

// Starts the five tasks of a walk and returns at once; each page is read with fetch. A stop
// request ends a walk between pages and cancels the page being read.
void startPageWalk(EnumerationTarget target, ItemList& list, ActivityLog& log,
                   const Endpoints& endpoints, TaskRunner& tasks, PageFetch fetch);

}  // namespace quill
