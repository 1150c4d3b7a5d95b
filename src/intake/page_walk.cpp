#include "intake/page_walk.h"

#include <thread>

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
    Walk(EnumerationTarget target, ItemList& list, ActivityLog& log, Endpoints endpoints)
        : target_(std::move(target)), list_(list), log_(log), endpoints_(std::move(endpoints)) {}

    void run(int thread);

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
    void readPage(int thread, int page, RegexMatcher& items, RegexMatcher& prices);

    const EnumerationTarget target_;
    ItemList& list_;
    ActivityLog& log_;
    const Endpoints endpoints_;
    std::mutex mutex_;
    int nextPage_ = 0;
    int pagesReading_ = 0;
};

void Walk::run(int thread) {
    RegexMatcher items;
    RegexMatcher prices;
    while (const int page = takePage()) {
        readPage(thread, page, items, prices);
        if (pageDone()) {
            log_.appendTimed("  宝贝下载完成 【共提取了：  "_gbk + std::to_string(list_.size()) +
                             "  个宝贝】\r\n"_gbk);
        }
    }
}

void Walk::readPage(int thread, int page, RegexMatcher& items, RegexMatcher& prices) {
    const std::string t = std::to_string(thread);
    const std::string text = pageText(httpFetch(walkPageAddress(target_, page)));
    log_.appendTimed("  线程："_gbk + t + "  正在读取宝贝列表 第：  "_gbk + std::to_string(page) +
                     " /" + std::to_string(target_.pageCount) + " 页\r\n"_gbk);

    list_.appendAll(readPageItems(text, endpoints_.itemHost, items, prices).rows);
    log_.appendTimed("  线程："_gbk + t + "  读取成功，成功提取了：  "_gbk +
                     std::to_string(list_.size()) + "  个宝贝\r\n"_gbk);
}

}  // namespace

std::string walkPageAddress(const EnumerationTarget& target, int page) {
    const std::string base = "http://" + target.host + "/search.htm?&";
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

void WalkThreads::started() {
    std::lock_guard lock(mutex_);
    ++alive_;
}

void WalkThreads::ended() {
    {
        std::lock_guard lock(mutex_);
        --alive_;
    }
    changed_.notify_all();
}

void WalkThreads::waitForAll() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return alive_ == 0; });
}

int WalkThreads::alive() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

void startPageWalk(EnumerationTarget target, ItemList& list, ActivityLog& log,
                   const Endpoints& endpoints, const std::shared_ptr<WalkThreads>& threads) {
    auto walk = std::make_shared<Walk>(std::move(target), list, log, endpoints);
    for (int t = 1; t <= kWalkThreads; ++t) {
        threads->started();
        std::thread([walk, threads, t] {
            walk->run(t);
            threads->ended();
        }).detach();
    }
}

}  // namespace quill
