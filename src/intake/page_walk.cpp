#include "intake/page_walk.h"

#include <map>
#include <memory>
#include <mutex>

#include "common/gbk_literal.h"
#include "common/time_text.h"
#include "intake/page_items.h"
#include "intake/page_text.h"
#include "web/http_fetch.h"
#include "web/regex_matcher.h"

namespace quill {
namespace {

constexpr int kWalkThreads = 5;

// One walk's shared state: the pages handed out and the pages still being read change
// together, so exactly one thread sees the last page done.
class Walk {
  public:
    Walk(EnumerationTarget target, ItemList& list, ActivityLog& log, Endpoints endpoints,
         PageFetch fetch)
        : target_(std::move(target)),
          list_(list),
          log_(log),
          endpoints_(std::move(endpoints)),
          fetch_(std::move(fetch)) {}

    void run(int thread, const std::stop_token& stop);

  private:
    int takePage() {
        std::lock_guard lock(mutex_);
        if (nextPage_ >= target_.pageCount) {
            return 0;
        }
        ++pagesReading_;
        return ++nextPage_;
    }
    bool pageDone() {
        std::lock_guard lock(mutex_);
        --pagesReading_;
        return pagesReading_ == 0 && nextPage_ >= target_.pageCount;
    }
    void readPage(int thread, int page, const std::stop_token& stop, RegexMatcher& items,
                  RegexMatcher& prices);
    // Appends the page's rows once every page before it has been appended: the list gets the
    // pages in order whichever thread reads faster, so an unchanged shop walks the same list.
    void pageRead(int page, std::vector<ItemListRow> rows);

    const EnumerationTarget target_;
    ItemList& list_;
    ActivityLog& log_;
    const Endpoints endpoints_;
    const PageFetch fetch_;
    std::mutex mutex_;
    int nextPage_ = 0;
    int pagesReading_ = 0;
    std::mutex appendMutex_;  // guards the pages waiting, and keeps the appends in order
    std::map<int, std::vector<ItemListRow>> waiting_;
    int nextToAppend_ = 1;
};

void Walk::pageRead(int page, std::vector<ItemListRow> rows) {
    std::lock_guard lock(appendMutex_);
    waiting_.emplace(page, std::move(rows));
    while (!waiting_.empty() && waiting_.begin()->first == nextToAppend_) {
        list_.appendAll(std::move(waiting_.begin()->second));
        waiting_.erase(waiting_.begin());
        ++nextToAppend_;
    }
}

void Walk::run(int thread, const std::stop_token& stop) {
    RegexMatcher items;
    RegexMatcher prices;
    while (const int page = stop.stop_requested() ? 0 : takePage()) {
        readPage(thread, page, stop, items, prices);
        if (pageDone() && !stop.stop_requested()) {
            log_.appendTimed("  宝贝下载完成 【共提取了：  "_gbk + std::to_string(list_.size()) +
                             "  个宝贝】\r\n"_gbk);
        }
    }
}

void Walk::readPage(int thread, int page, const std::stop_token& stop, RegexMatcher& items,
                    RegexMatcher& prices) {
    const std::string t = std::to_string(thread);
    const std::string text = fetch_(walkPageAddress(target_, page), stop);
    if (stop.stop_requested()) {
        pageRead(page, {});  // a cancelled page is neither read nor reported
        return;
    }
    log_.appendTimed("  线程："_gbk + t + "  正在读取宝贝列表 第：  "_gbk + std::to_string(page) +
                     " /" + std::to_string(target_.pageCount) + " 页\r\n"_gbk);

    PageItems found = readPageItems(text, endpoints_.itemHost, items, prices);
    if (found.cutShort) {
        log_.appendTimed("  线程："_gbk + t + "  第 "_gbk + std::to_string(page) +
                         " 页太大或太复杂，没有读完：这一页的宝贝可能不全\r\n"_gbk);
    }
    pageRead(page, std::move(found.rows));
    log_.appendTimed("  线程："_gbk + t + "  读取成功，成功提取了：  "_gbk +
                     std::to_string(list_.size()) + "  个宝贝\r\n"_gbk);
}

}  // namespace

std::string fetchWebPage(const std::string& address, const std::stop_token& stop) {
    HttpFetchOptions options;
    options.stop = stop;
    return pageText(httpFetch(address, options));
}

std::string walkPageAddress(const EnumerationTarget& target, int page) {
    const std::string base =
        (target.secure ? "https://" : "http://") + target.host + "/search.htm?&";
    const std::string p = std::to_string(page);
    if (target.mode == IntakeMode::Shop) {
        return base + "pageNum=" + p;
    }
    if (target.mode == IntakeMode::List && target.keyKind == 1) {
        return base + "search=y&scid=" + target.categoryKey +
               "&viewType=grid&orderType=_hotsell&pageNum=" + p;
    }
    if (target.mode == IntakeMode::List && target.keyKind == 2) {
        return base + "search=y&catId=" + target.categoryKey +
               "&viewType=grid&orderType=_hotsell&pageNum=" + p;
    }
    return {};
}

void startPageWalk(EnumerationTarget target, ItemList& list, ActivityLog& log,
                   const Endpoints& endpoints, TaskRunner& tasks, PageFetch fetch) {
    auto walk = std::make_shared<Walk>(std::move(target), list, log, endpoints, std::move(fetch));
    for (int t = 1; t <= kWalkThreads; ++t) {
        if (!tasks.start(TaskKind::PageWalk,
                         [walk, t](std::stop_token stop) { walk->run(t, stop); })) {
            return;  // the program is closing
        }
    }
}

}  // namespace quill
