/*
 * Reads the search pages of one target with five tasks that share one Walk. Each task takes the
 * next page number, fetches and parses that page, and hands the rows to pageRead, which appends
 * them in page order. Every page taken must reach pageRead once, even when failed or cancelled, or
 * later pages would wait for it forever. mutex_ guards the handing out of pages, appendMutex_ the
 * waiting rows and the tally. The task that ends last writes the end lines and calls onEnd, unless
 * the program is closing.
 */
#include "intake/page_walk.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "common/gbk_literal.h"
#include "intake/page_items.h"
#include "web/regex_matcher.h"

namespace quill {
namespace {

constexpr int kWalkThreads = 5;

enum class PageEnd { Read, Failed, Cancelled };

// One walk's shared state: the pages handed out and the pages still being read change
// together, so exactly one thread sees the last page done.
class Walk {
  public:
    Walk(EnumerationTarget target, WalkContext context, IntakeEnd tally, IntakeEndHandler onEnd)
        : target_(std::move(target)),
          context_(std::move(context)),
          onEnd_(std::move(onEnd)),
          tally_(tally) {
        tally_.walked = true;
        tally_.pagesExpected = target_.pageCount;
    }

    void run(int thread, const std::stop_token& taskStop);
    // A thread is over (or never started): the last one closes the walk.
    void threadEnded(bool closing);

  private:
    // Hands out pages from 1 up; 0 means none is left and ends the loop in run. The page is
    // counted as being read under the same lock, so pageDone cannot see the walk as finished in
    // between.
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
    void pageRead(int page, std::vector<ItemListRow> rows, PageEnd end);
    void log(const std::string& line) { context_.log.appendTimed(line); }

    const EnumerationTarget target_;
    const WalkContext context_;
    const IntakeEndHandler onEnd_;
    std::mutex mutex_;
    int nextPage_ = 0;
    int pagesReading_ = 0;
    std::mutex appendMutex_;  // guards the pages waiting and the tally; keeps appends in order
    std::map<int, std::vector<ItemListRow>> waiting_;
    int nextToAppend_ = 1;
    IntakeEnd tally_;
    std::atomic<int> threadsLeft_{kWalkThreads};
    std::atomic<bool> closing_{false};
};

// If page 3 finishes before page 2, its rows stay in waiting_; when page 2 arrives the loop
// appends 2, then 3. A failed or cancelled page brings no rows but still moves nextToAppend_ on.
void Walk::pageRead(int page, std::vector<ItemListRow> rows, PageEnd end) {
    std::lock_guard lock(appendMutex_);
    tally_.pagesRead += end == PageEnd::Read ? 1 : 0;
    tally_.pagesFailed += end == PageEnd::Failed ? 1 : 0;
    waiting_.emplace(page, std::move(rows));
    while (!waiting_.empty() && waiting_.begin()->first == nextToAppend_) {
        std::vector<ItemListRow>& ready = waiting_.begin()->second;
        // Taken before the move, after which ready no longer tells how many rows there were.
        const std::size_t count = ready.size();
        const std::size_t skipped = context_.list.appendNew(std::move(ready));
        tally_.skipped += skipped;
        tally_.added += count - skipped;
        waiting_.erase(waiting_.begin());
        ++nextToAppend_;
    }
}

void Walk::run(int thread, const std::stop_token& taskStop) {
    // The program closing and the seller's stop both end the walk.
    std::stop_source own;
    // own is declared before both callbacks and so outlives them; a callback whose token is
    // already stopped runs at once.
    std::stop_callback closing(taskStop, [&own] { own.request_stop(); });
    std::stop_callback stopped(context_.stop, [&own] { own.request_stop(); });
    const std::stop_token stop = own.get_token();
    RegexMatcher items;
    RegexMatcher prices;
    while (const int page = stop.stop_requested() ? 0 : takePage()) {
        readPage(thread, page, stop, items, prices);
        // pageDone stands first because it must count the page off even after a stop. Once it is
        // true every page has been through pageRead, so the tally read below is complete.
        if (pageDone() && !stop.stop_requested()) {
            std::size_t added = 0;
            {
                std::lock_guard lock(appendMutex_);
                added = tally_.added;
            }
            log("  宝贝下载完成 【共提取了：  "_gbk + std::to_string(added) + "  个宝贝】\r\n"_gbk);
        }
    }
    // Only the program's stop counts as closing; after the seller's stop the end is still
    // reported.
    threadEnded(taskStop.stop_requested());
}

void Walk::threadEnded(bool closing) {
    if (closing) {
        // Set before the count goes down, so the last thread cannot miss another thread's closing.
        closing_ = true;
    }
    if (--threadsLeft_ > 0 || closing_) {
        return;
    }
    IntakeEnd end;
    {
        std::lock_guard lock(appendMutex_);
        end = tally_;
    }
    // Cancelled pages are in neither count, so a stop that comes after the last page was read or
    // failed does not mark the walk as stopped.
    end.stopped =
        context_.stop.stop_requested() && end.pagesRead + end.pagesFailed < end.pagesExpected;
    for (const std::string& line : intakeEndLines(end)) {
        log(line);
    }
    context_.log.waitUntilDelivered();  // the walk's lines come before its end
    if (onEnd_) {
        onEnd_(end);
    }
}

void Walk::readPage(int thread, int page, const std::stop_token& stop, RegexMatcher& items,
                    RegexMatcher& prices) {
    const std::string t = std::to_string(thread);
    const std::string address = walkPageAddress(target_, page);
    std::string fault;
    PageItems found;
    // With two waits a page is read up to three times: a fault on attempt 0 or 1 is followed by a
    // wait, one on attempt 2 leaves the loop.
    for (std::size_t attempt = 0;; ++attempt) {
        const PageAnswer answer = context_.fetch(address, stop);
        // Checked before the answer is judged, since a cancelled read could otherwise be logged as
        // a failed page.
        if (stop.stop_requested()) {
            pageRead(page, {}, PageEnd::Cancelled);  // neither read nor reported
            return;
        }
        if (attempt == 0) {
            log("  线程："_gbk + t + "  正在读取宝贝列表 第：  "_gbk + std::to_string(page) + " /" +
                std::to_string(target_.pageCount) + " 页\r\n"_gbk);
        }
        found = readPageItems(answer.text, context_.endpoints.itemHost, items, prices);
        fault = listingPageFault(answer, target_.host, !found.rows.empty());
        if (fault.empty() || attempt >= context_.waits.size()) {
            break;
        }
        if (!waitUnlessStopped(context_.waits[attempt], stop)) {
            pageRead(page, {}, PageEnd::Cancelled);
            return;
        }
    }
    if (!fault.empty()) {
        log("  第 "_gbk + std::to_string(page) + " 页读取失败："_gbk + fault + "\r\n");
        pageRead(page, {}, PageEnd::Failed);
        return;
    }
    if (found.cutShort) {
        log("  线程："_gbk + t + "  第 "_gbk + std::to_string(page) +
            " 页太大或太复杂，没有读完：这一页的宝贝可能不全\r\n"_gbk);
    }
    pageRead(page, std::move(found.rows), PageEnd::Read);
    // The number is the size of the whole list, not this page's share; this page's rows may still
    // be waiting for an earlier page.
    log("  线程："_gbk + t + "  读取成功，成功提取了：  "_gbk +
        std::to_string(context_.list.size()) + "  个宝贝\r\n"_gbk);
}

}  // namespace

// The mode and keyKind choose the query: page 3 of a shop ends in "pageNum=3", while a List target
// also carries its categoryKey as scid or catId.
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

void startPageWalk(EnumerationTarget target, WalkContext context, IntakeEnd tally,
                   IntakeEndHandler onEnd) {
    TaskRunner& tasks = context.tasks;
    // Each task holds a share of the walk, which keeps it alive until the last one ends; the list
    // and the log are held by reference and must outlive it.
    auto walk =
        std::make_shared<Walk>(std::move(target), std::move(context), tally, std::move(onEnd));
    for (int t = 1; t <= kWalkThreads; ++t) {
        if (!tasks.start(TaskKind::PageWalk,
                         [walk, t](std::stop_token stop) { walk->run(t, stop); })) {
            // t goes on from the failed start: if task 3 does not start, 3, 4 and 5 are counted
            // off here, while 1 and 2 count themselves off.
            for (; t <= kWalkThreads; ++t) {
                walk->threadEnded(true);  // the program is closing
            }
            return;
        }
    }
}

}  // namespace quill
