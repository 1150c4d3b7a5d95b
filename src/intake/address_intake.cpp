/*
 * Turns the typed address into list rows. addToList checks the text and the proxy, then runs the
 * steps for the mode: an item page is read and appended on the spot, while a shop or category
 * first has one page read for its counts, which countSteps checks before it starts a page walk.
 * Steps that finish themselves return a tally, and addToList logs and reports it; once a walk has
 * started they return nothing, and the walk reports the end instead. The seller's stop and the
 * last target are shared between threads under targetMutex_.
 */
#include "intake/address_intake.h"

#include <optional>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "common/text_between.h"
#include "common/trim.h"
#include "intake/page_text.h"
#include "intake/pasted_address.h"
#include "intake/row_text.h"
#include "web/address_parts.h"
#include "web/proxy_probe.h"

namespace quill {
namespace {

// The refusal each mode logs for an address it cannot use.
std::string refusalLine(IntakeMode mode) {
    switch (mode) {
        case IntakeMode::Item:
            return "  地址输入不正确，未识别到宝贝！\r\n"_gbk;
        case IntakeMode::Shop:
            return "  店铺地址输入不正确，未识别到宝贝！\r\n"_gbk;
        case IntakeMode::List:
            return "  分类地址输入不正确，未识别到宝贝！\r\n"_gbk;
        case IntakeMode::None:
            break;
    }
    return {};
}

// Host names are compared without regard to ASCII letter case, as the network does.
bool sameHost(std::string_view a, std::string_view b) {
    return asciiLower(a) == asciiLower(b);
}

}  // namespace

AddressIntake::AddressIntake(ItemList& list, ActivityLog& log, Endpoints endpoints,
                             TaskRunner& tasks, PageFetch fetch, PageRetryWaits waits)
    : list_(list),
      log_(log),
      endpoints_(std::move(endpoints)),
      tasks_(tasks),
      fetch_(std::move(fetch)),
      waits_(std::move(waits)) {}

EnumerationTarget AddressIntake::lastTarget() const {
    std::lock_guard lock(targetMutex_);
    return lastTarget_;
}

std::stop_token AddressIntake::sellerStop() const {
    std::lock_guard lock(targetMutex_);
    return sellerStop_.get_token();
}

// Requests the stop on the present source and then puts a new one in its place. Tokens handed out
// earlier stay tied to the old source and see the request, while later intakes get a token that is
// not stopped. Both steps share one lock, so no caller can pick up a token between them.
void AddressIntake::stopAdding() {
    std::lock_guard lock(targetMutex_);
    sellerStop_.request_stop();
    sellerStop_ = std::stop_source();
}

void AddressIntake::addToList(std::string_view addressBoxText, IntakeMode mode,
                              std::stop_token stop, IntakeEndHandler onEnd) {
    IntakeEnd end;
    end.mode = mode;
    // With nothing to do the intake still ends for the caller: onEnd gets a tally of zeros, and
    // nothing is logged.
    if (trimSpaces(addressBoxText).empty() || mode == IntakeMode::None) {
        if (onEnd) {
            onEnd(end);
        }
        return;
    }
    // The program closing and the seller's stop both cancel the fetches.
    const std::stop_token seller = sellerStop();
    // A fetch takes a single token, so both stops are passed on to this source. If either was
    // requested already, its callback runs during construction and the first fetch starts out
    // cancelled. The callbacks refer to own and so must be declared after it, to be destroyed
    // first.
    std::stop_source own;
    std::stop_callback closing(stop, [&own] { own.request_stop(); });
    std::stop_callback stopped(seller, [&own] { own.request_stop(); });
    std::optional<IntakeEnd> over = end;
    if (hasControlBytes(addressBoxText)) {
        log(refusalLine(mode));
    } else if (const std::optional<TransferOutcome> down =
                   proxyDown(pastedAddress(addressBoxText), own.get_token())) {
        // Hundreds of page reads would each fail on it: named once, before any.
        log("  "_gbk + transferReason(*down) + "\r\n");
        // Counted as a failed page so that mayBeShort() holds. walked stays false, so no walk
        // summary is logged for it.
        ++over->pagesFailed;
        over->proxy = proxyUnreachable(*down);
    } else {
        // The steps use the address exactly as typed (or as found in pasted text); only the
        // emptiness test trims it.
        const std::string address = pastedAddress(addressBoxText);
        switch (mode) {
            case IntakeMode::Item:
                over = itemSteps(address, own.get_token());
                break;
            case IntakeMode::Shop:
                over = shopSteps(address, own.get_token(), onEnd);
                break;
            case IntakeMode::List:
                over = listSteps(address, own.get_token(), onEnd);
                break;
            case IntakeMode::None:
                break;
        }
    }
    // Tests stop and not own, since a seller's stop must still be logged and reported below. An
    // empty over means the walk has onEnd already; calling it here too would report one intake
    // twice.
    if (stop.stop_requested() || !over) {
        return;  // the program is closing, or the walk tells the end
    }
    // Asks the token taken at the start, because stopAdding has replaced sellerStop_ by the time
    // the request shows.
    over->stopped = seller.stop_requested();
    if (over->stopped) {
        log("  已停止添加\r\n"_gbk);
    }
    for (const std::string& line : intakeEndLines(*over)) {
        log(line);
    }
    if (onEnd) {
        onEnd(*over);
    }
}

std::optional<IntakeEnd> AddressIntake::itemSteps(const std::string& address,
                                                  const std::stop_token& stop) {
    IntakeEnd end;
    end.mode = IntakeMode::Item;
    const std::string page = fetch_(address, stop).text;
    if (stop.stop_requested()) {
        return end;  // nothing more of this intake appears
    }
    const std::string id = textBetween(page, "itemId:#引号"_gbk, "#引号,"_gbk);
    const std::string title = id.empty() ? std::string() : textBetween(page, "<title>", "</title>");
    std::optional<ItemListRow> row = pageRow(title, "", address, id);
    if (!row || trimSpaces(row->name).empty()) {
        log(refusalLine(IntakeMode::Item));
        return end;
    }
    // appendNew gives the number of rows it left out, here 0 or 1: an item already listed makes
    // skipped 1 and added 0.
    end.skipped = list_.appendNew({std::move(*row)});
    end.added = 1 - end.skipped;
    return end;
}

std::string AddressIntake::readCountPage(const std::string& address, const std::string& host,
                                         const std::stop_token& stop, IntakeEnd& tally) {
    std::string fault;
    // The number of waits sets the number of retries: with 2 waits the page is read at attempts 0,
    // 1 and 2, and a fault on the last is logged and counted once.
    for (std::size_t attempt = 0;; ++attempt) {
        PageAnswer answer = fetch_(address, stop);
        // Tested before the answer is judged, so that a cancelled fetch is not logged as a failed
        // page.
        if (stop.stop_requested()) {
            return {};
        }
        fault = listingPageFault(answer, host, false);
        if (fault.empty() || attempt >= waits_.size()) {
            if (!fault.empty()) {
                log("  宝贝列表读取失败："_gbk + fault + "\r\n");
                ++tally.pagesFailed;
            }
            return std::move(answer.text);
        }
        // A stop during the wait returns empty text without counting a failure, so callers must
        // test the stop before they take an empty page for a wrong address.
        if (!waitUnlessStopped(waits_[attempt], stop)) {
            return {};
        }
    }
}

std::optional<IntakeEnd> AddressIntake::shopSteps(const std::string& address,
                                                  const std::stop_token& stop,
                                                  const IntakeEndHandler& onEnd) {
    IntakeEnd tally;
    tally.mode = IntakeMode::Shop;
    EnumerationTarget target;
    target.mode = IntakeMode::Shop;
    TypedShop shop = typedShop(address);
    target.host = std::move(shop.host);
    target.secure = shop.secure;
    // An item page's address names no shop, whichever scheme it came with.
    if (target.host.empty() || sameHost(target.host, endpoints_.itemHost) ||
        sameHost(target.host, endpoints_.mallItemHost)) {
        log(refusalLine(IntakeMode::Shop));
        return tally;
    }
    const std::string page = readCountPage(
        (target.secure ? "https://" : "http://") + target.host + "/search.htm?search=y",
        target.host, stop, tally);
    if (stop.stop_requested()) {
        return tally;  // nothing more of this intake appears
    }
    // A page that could not be read has said why: the address may well be right.
    if (page.empty() && tally.pagesFailed == 0) {
        log(refusalLine(IntakeMode::Shop));
    }
    return countSteps(page, std::move(target), tally, onEnd);
}

std::optional<IntakeEnd> AddressIntake::listSteps(const std::string& address,
                                                  const std::stop_token& stop,
                                                  const IntakeEndHandler& onEnd) {
    IntakeEnd tally;
    tally.mode = IntakeMode::List;
    EnumerationTarget target;
    target.mode = IntakeMode::List;
    // Each test that matches overwrites the earlier ones, even with an empty key.
    if (gbkContains(address, "scid=")) {
        target.keyKind = 1;
        target.categoryKey = trimSpaces(textBetween(address, "&scid=", "&"));
    }
    if (gbkContains(address, "catId=")) {
        target.keyKind = 2;
        target.categoryKey = trimSpaces(textBetween(address, "&catId=", "&"));
    }
    if (gbkContains(address, "category-")) {
        target.keyKind = 2;
        target.categoryKey = trimSpaces(textBetween(address, "category-", "."));
    }
    // Checked before any request, as a category walk needs a key to ask for.
    if (target.categoryKey.empty()) {
        log(refusalLine(IntakeMode::List));
        return tally;
    }
    TypedShop shop = typedShop(address);
    target.host = std::move(shop.host);
    target.secure = shop.secure;
    // The typed address itself is read here, whereas shopSteps builds a search address from the
    // host.
    const std::string page = readCountPage(address, target.host, stop, tally);
    if (stop.stop_requested()) {
        return tally;  // nothing more of this intake appears
    }
    if (page.empty() && tally.pagesFailed == 0) {
        log("  店铺地址输入不正确，未识别到宝贝！1\r\n"_gbk);
    }
    return countSteps(page, std::move(target), tally, onEnd);
}

std::optional<IntakeEnd> AddressIntake::countSteps(const std::string& page,
                                                   EnumerationTarget target, IntakeEnd tally,
                                                   const IntakeEndHandler& onEnd) {
    const SearchPageCounts counts = readSearchPageCounts(page);
    if (!counts.items.empty()) {
        log("  共搜索到："_gbk + counts.items + " 个商品\r\n"_gbk);
    }
    // At most 17 characters are converted, which keeps std::stoll clear of the 19-digit limit of
    // 64 bits. A longer or unusable count leaves announced at -1.
    if (isItemId(counts.items) && counts.items.size() < 18) {
        tally.announced = std::stoll(counts.items);
    }
    const std::string& pages = counts.pages;
    const std::int64_t number = counts.pageNumber;
    // This and the next test leave 1 to kMaxPages, so the later narrowing to int loses nothing.
    if (number > kMaxPages) {
        log("  页码数 "_gbk + pages + " 超出范围（最多 "_gbk + std::to_string(kMaxPages) +
            " 页），未下载\r\n"_gbk);
        return tally;
    }
    if (number < 1) {
        log(target.mode == IntakeMode::Shop ? "  该店铺未识别到宝贝！\r\n"_gbk
                                            : "  该分类未识别到宝贝！\r\n"_gbk);
        return tally;
    }
    log("  宝贝页码从第 1 页到第  "_gbk + pages + "  页下载，总页码数是 "_gbk + pages +
        " 页！\r\n"_gbk);
    target.pageCount = static_cast<int>(number);
    {
        // The block releases the lock before startPageWalk's arguments are built: sellerStop()
        // takes the same mutex, which is not recursive, and would deadlock. The target is copied
        // here because the call then moves it away.
        std::lock_guard lock(targetMutex_);
        lastTarget_ = target;
    }
    startPageWalk(std::move(target),
                  WalkContext{list_, log_, endpoints_, tasks_, fetch_, waits_, sellerStop()}, tally,
                  onEnd);
    return std::nullopt;
}

}  // namespace quill
