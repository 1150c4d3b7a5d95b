/*
 * Builds the marketplace's web pages as UTF-8 text and turns each into GBK as its last step, to
 * match the charset that pageHead declares. searchPage picks one page of entries and writes each
 * through the entry function of the shop's layout; the other functions write a shop's home page,
 * an item's page and fixed pages. The hostile flag plants separators and line breaks in the texts
 * before the markup is made.
 */
#include "market_pages.h"

#include <algorithm>

#include "common/gbk_text.h"
#include "gateway_answer.h"

namespace quill::sandbox {
namespace {

// The apostrophe stays as it is; it cannot end the title attribute in dianpujieEntry, which is
// written in double quotes.
std::string htmlEscape(std::string_view text) {
    return xmlEscape(text, false);
}

// Takes the title as plain text, since escaping it twice would show the entities themselves.
// Leaves body and html open for the caller to close.
std::string pageHead(const std::string& title) {
    return "<!DOCTYPE html>\n<html>\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n<title>" +
           htmlEscape(title) + "</title>\n</head>\n<body>\n";
}

std::string titleEnd(bool mall) {
    return mall ? "-tmall.com天猫" : "-淘宝网";
}

std::string titleText(const CatalogueItem& item, bool mall) {
    return item.title + titleEnd(mall);
}

// What hostile_names does to the texts of a page. They stay unescaped: "|" and line breaks
// are no HTML.
constexpr const char* kHostileNameEnd = "||999\r";
constexpr const char* kHostileId = "1\r||999";
constexpr const char* kHostileItemId = "1\r\nNAME||999";

std::string itemAddress(const std::string& itemHost, const ShopEntry& entry) {
    return "http://" + itemHost + "/item.htm?id=" + entry.numIid;
}

// "普通": the name on its own line inside the permalink; the price follows "&yen;</s>".
std::string putongEntry(const ShopEntry& entry, const std::string& itemHost) {
    // With id 5 the address either ends in id=5 or, when linkEndsAtId is false, goes on with a
    // further parameter after it.
    const std::string link = entry.linkEndsAtId
                                 ? itemAddress(itemHost, entry)
                                 : itemAddress(itemHost, entry) + "&amp;spm=a1z10.3.w4002";
    std::string block = "<li class=\"item\">\n<div class=\"pic\"><a href=\"" + link +
                        "\" target=\"_blank\"><img src=\"about:blank\"></a></div>\n" +
                        "<div class=\"desc\">\n<a target=\"_blank\" href=\"" + link +
                        "\" class=\"permalink\" style=\"\">\n" + htmlEscape(entry.name) +
                        "\n            </a>\n</div>\n";
    // An entry without a price leaves the whole element out, so the page then has fewer prices
    // than links.
    if (entry.priceShown) {
        block += "<div class=\"price\"><s>&yen;</s><strong>" + entry.price + "</strong>\n</div>\n";
    }
    return block + "</li>\n";
}

// "旺铺": the link ends with the id; the price in a c-price span.
std::string wangpuEntry(const ShopEntry& entry, const std::string& itemHost) {
    const std::string link = itemAddress(itemHost, entry);
    return "<dl class=\"item\">\n<dt class=\"photo\"><a href=\"" + link +
           "\" target=\"_blank\"><img src=\"about:blank\"></a></dt>\n<dd class=\"detail\">\n" +
           "<a class=\"item-name\" href=\"" + link + "\" target=\"_blank\">" +
           htmlEscape(entry.name) + "</a>\n<div class=\"attribute\"><span class=\"c-price\">" +
           entry.price + "</span></div>\n</dd>\n</dl>\n";
}

// "店铺街": the name in the title attribute, two spaces before href; the price before "元".
std::string dianpujieEntry(const ShopEntry& entry, const std::string& itemHost) {
    return "<div class=\"item\">\n<a title=\"" + htmlEscape(entry.name) + "\"  href=\"" +
           itemAddress(itemHost, entry) +
           "\" target=\"_blank\">\n<img src=\"about:blank\">\n</a>\n" +
           "<div class=\"price\"><strong>" + entry.price + " 元</strong></div>\n</div>\n";
}

}  // namespace

std::string searchPage(const Shop& shop, const std::vector<ShopEntry>& entries, int page,
                       const std::string& itemHost, bool hostile) {
    const int pages = pageCount(entries.size(), shop.perPage);
    std::vector<ShopEntry> shown;
    if (page >= 1) {
        // Pages count from 1. With 45 entries and 20 a page, page 3 takes indexes 40 to 44. A page
        // past the end starts beyond the list and shows nothing; the test above keeps page 0 from
        // wrapping round to a huge index.
        const std::size_t first = static_cast<std::size_t>(page - 1) * shop.perPage;
        const std::size_t last = std::min(entries.size(), first + shop.perPage);
        for (std::size_t i = first; i < last; ++i) {
            shown.push_back(entries[i]);
        }
    }
    // front() needs at least one entry. The injected one goes in before the loop and so gets the
    // altered name and price too; a page of 20 then lists 21, while the total printed below stays
    // the same.
    if (hostile && !shown.empty()) {
        ShopEntry injected = shown.front();
        injected.numIid = kHostileId;
        injected.linkEndsAtId = false;
        injected.priceShown = true;  // prices pair with item links by position
        shown.insert(shown.begin(), injected);
        for (ShopEntry& entry : shown) {
            entry.name += kHostileNameEnd;
            entry.price += "|";
        }
    }
    std::string html = pageHead(shop.title + "-淘宝网");
    html += "<div class=\"shop-name\">" + htmlEscape(shop.title) + "</div>\n";
    html += "<div class=\"search-result\">共搜索到<span>" + std::to_string(entries.size()) +
            "</span>个符合条件的商品。</div>\n";
    // The page number is printed as it was asked for, so with 3 pages a request for page 9 shows
    // 9/3.
    html += "<div class=\"pagination\"><span class=\"page-info\">" + std::to_string(page) + "/" +
            std::to_string(pages) + "</span></div>\n";
    html += "<ul class=\"shop-list\">\n";
    for (const ShopEntry& entry : shown) {
        // A layout without a case here would add nothing to the list, so a new one needs its own
        // entry function.
        switch (shop.layout) {
            case ShopLayout::Putong:
                html += putongEntry(entry, itemHost);
                break;
            case ShopLayout::Wangpu:
                html += wangpuEntry(entry, itemHost);
                break;
            case ShopLayout::Dianpujie:
                html += dianpujieEntry(entry, itemHost);
                break;
        }
    }
    html += "</ul>\n</body>\n</html>\n";
    return utf8ToGbk(html);
}

std::string shopHomePage(const Shop& shop) {
    std::string html = pageHead(shop.title + "-首页-淘宝网");
    html += "<h1>" + htmlEscape(shop.title) + "</h1>\n";
    html += "<p><a href=\"/search.htm?search=y\">全部宝贝</a></p>\n<ul class=\"cats\">\n";
    // Each category gets three addresses with the same key: a path, a scid parameter and a catId
    // parameter.
    for (const auto& category : shop.categories) {
        html += "<li><a href=\"/category-" + category.key + ".htm\">分类 " + category.key +
                "</a> <a href=\"/search.htm?search=y&amp;scid=" + category.key +
                "&amp;viewType=grid\">scid</a> <a href=\"/search.htm?search=y&amp;catId=" +
                category.key + "&amp;viewType=grid\">catId</a></li>\n";
    }
    html += "</ul>\n</body>\n</html>\n";
    return utf8ToGbk(html);
}

std::string itemPage(const CatalogueItem& item, bool mall, bool hostile) {
    std::string html =
        pageHead(hostile ? item.title + "\r\n" + titleEnd(mall) + "|" : titleText(item, mall));
    // With hostile set, a page outside the mall keeps its real id and differs only in the title.
    const std::string id = hostile && mall ? kHostileItemId : item.numIid;
    html += "<script>\nvar g_config = {\n    shopId:\"57301234\",\n    itemId:\"" + id +
            "\",\n    sellerId:\"688123456\",\n    price:\"" + item.price + "\"\n};\n</script>\n";
    html += "<h3 class=\"tb-main-title\">" + htmlEscape(item.title) + "</h3>\n";
    html += "<em class=\"tb-rmb-num\">" + item.price + "</em>\n</body>\n</html>\n";
    return utf8ToGbk(html);
}

// Gives the bytes that itemPage puts in its title element when hostile is off, through the same
// escaping and the same conversion.
std::string itemPageTitle(const CatalogueItem& item, bool mall) {
    return utf8ToGbk(htmlEscape(titleText(item, mall)));
}

// Has no g_config script, so a reader finds no itemId on it.
std::string missingItemPage() {
    return utf8ToGbk(
        pageHead("宝贝不存在-淘宝网") +
        "<p>很抱歉，您查看的宝贝不存在，可能已下架或者被转移。</p>\n</body>\n</html>\n");
}

// The list is literal HTML and only the title passes through htmlEscape, so special characters
// added to the list must be written as entities. The same holds for vendorHelpPage.
std::string vendorNewsPage() {
    return utf8ToGbk(pageHead("最新消息") +
                     "<h2>最新消息</h2>\n<ul>\n<li>沙盒市场已启动，所有数据均为本机生成。</li>\n"
                     "<li>支持淘宝助理4.X和5.X数据格式。</li>\n</ul>\n</body>\n</html>\n");
}

std::string vendorHelpPage() {
    return utf8ToGbk(pageHead("使用说明") +
                     "<h2>使用说明</h2>\n<ol>\n<li>选择采集方式：单个、列表或店铺。</li>\n"
                     "<li>输入地址后点击“添加到列表”。</li>\n<li>点击“开始采集”生成CSV文件。</li>\n"
                     "</ol>\n</body>\n</html>\n");
}

}  // namespace quill::sandbox
