#include "intake/address_intake.h"

#include <optional>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "common/text_between.h"
#include "common/trim.h"
#include "intake/page_text.h"
#include "intake/row_text.h"
#include "web/address_parts.h"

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
                             TaskRunner& tasks, PageFetch fetch)
    : list_(list),
      log_(log),
      endpoints_(std::move(endpoints)),
      tasks_(tasks),
      fetch_(std::move(fetch)) {}

EnumerationTarget AddressIntake::lastTarget() const {
    std::lock_guard lock(targetMutex_);
    return lastTarget_;
}

void AddressIntake::addToList(std::string_view addressBoxText, IntakeMode mode,
                              std::stop_token stop) {
    if (trimSpaces(addressBoxText).empty() || mode == IntakeMode::None) {
        return;
    }
    if (hasControlBytes(addressBoxText)) {
        log(refusalLine(mode));
        return;
    }
    // The steps use the address exactly as typed; only the emptiness test trims it.
    const std::string address(addressBoxText);
    switch (mode) {
        case IntakeMode::Item:
            itemSteps(address, stop);
            break;
        case IntakeMode::Shop:
            shopSteps(address, stop);
            break;
        case IntakeMode::List:
            listSteps(address, stop);
            break;
        case IntakeMode::None:
            break;
    }
}

void AddressIntake::itemSteps(const std::string& address, const std::stop_token& stop) {
    const std::string page = fetch_(address, stop);
    if (stop.stop_requested()) {
        return;  // the program is closing: nothing more of this intake appears
    }
    const std::string id = textBetween(page, "itemId:#引号"_gbk, "#引号,"_gbk);
    const std::string title = id.empty() ? std::string() : textBetween(page, "<title>", "</title>");
    std::optional<ItemListRow> row = pageRow(title, "", address, id);
    if (!row || trimSpaces(row->name).empty()) {
        log(refusalLine(IntakeMode::Item));
        return;
    }
    list_.append(std::move(*row));
}

void AddressIntake::shopSteps(const std::string& address, const std::stop_token& stop) {
    EnumerationTarget target;
    target.mode = IntakeMode::Shop;
    TypedShop shop = typedShop(address);
    target.host = std::move(shop.host);
    target.secure = shop.secure;
    // An item page's address names no shop, whichever scheme it came with.
    if (target.host.empty() || sameHost(target.host, endpoints_.itemHost) ||
        sameHost(target.host, endpoints_.mallItemHost)) {
        log(refusalLine(IntakeMode::Shop));
        return;
    }
    const std::string page = fetch_(
        (target.secure ? "https://" : "http://") + target.host + "/search.htm?search=y", stop);
    if (stop.stop_requested()) {
        return;  // the program is closing: nothing more of this intake appears
    }
    if (page.empty()) {
        log(refusalLine(IntakeMode::Shop));
    }
    countSteps(page, std::move(target));
}

void AddressIntake::listSteps(const std::string& address, const std::stop_token& stop) {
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
    if (target.categoryKey.empty()) {
        log(refusalLine(IntakeMode::List));
        return;
    }
    const std::string page = fetch_(address, stop);
    if (stop.stop_requested()) {
        return;  // the program is closing: nothing more of this intake appears
    }
    if (page.empty()) {
        log("  店铺地址输入不正确，未识别到宝贝！1\r\n"_gbk);
    }
    TypedShop shop = typedShop(address);
    target.host = std::move(shop.host);
    target.secure = shop.secure;
    countSteps(page, std::move(target));
}

void AddressIntake::countSteps(const std::string& page, EnumerationTarget target) {
    const SearchPageCounts counts = readSearchPageCounts(page);
    log("  共搜索到："_gbk + counts.items + " 个商品\r\n"_gbk);
    const std::string& pages = counts.pages;
    const std::int64_t number = counts.pageNumber;
    if (number > kMaxPages) {
        log("  页码数 "_gbk + pages + " 超出范围（最多 "_gbk + std::to_string(kMaxPages) +
            " 页），未下载\r\n"_gbk);
        return;
    }
    if (number < 1) {
        log(target.mode == IntakeMode::Shop ? "  该店铺未识别到宝贝！\r\n"_gbk
                                            : "  该分类未识别到宝贝！\r\n"_gbk);
        return;
    }
    log("  宝贝页码从第 1 页到第  "_gbk + pages + "  页下载，总页码数是 "_gbk + pages +
        " 页！\r\n"_gbk);
    target.pageCount = static_cast<int>(number);
    {
        std::lock_guard lock(targetMutex_);
        lastTarget_ = target;
    }
    startPageWalk(std::move(target), list_, log_, endpoints_, tasks_, fetch_);
}

}  // namespace quill
