#pragma once
// The marketplace's HTML pages as the sandbox serves them: shop search pages in the three
// layouts, shop home pages, item pages and the vendor's news and help pages. Every page is
// GBK bytes with LF line ends.

#include <string>
#include <vector>

#include "catalogue.h"

namespace quill::sandbox {

// One search result page of a shop or of one of its categories: the item count and page
// markers, then the entries of that page in the shop's layout. A page past the last one lists
// nothing. itemHost is "127.0.0.1:PORT" of the item pages. hostile (hostile_names): every name
// ends in "||999" and CR (the "普通" layout's line end makes that CR LF), every price in "|",
// and a page with entries starts with one more whose id is "1\r||999".
std::string searchPage(const Shop& shop, const std::vector<ShopEntry>& entries, int page,
                       const std::string& itemHost, bool hostile = false);

// The shop's front page, linking its search and category pages.
std::string shopHomePage(const Shop& shop);

// /item.htm?id=N: the page title and the itemId marker. mall picks the mall's page style.
// hostile (hostile_names): CR LF inside the title and "|" at its end; on the mall's pages the
// itemId marker holds "1\r\nNAME||999" instead of the id.
std::string itemPage(const CatalogueItem& item, bool mall, bool hostile = false);
// The text between <title> and </title> of that page (GBK): what an item intake lists.
std::string itemPageTitle(const CatalogueItem& item, bool mall);
std::string missingItemPage();

std::string vendorNewsPage();
std::string vendorHelpPage();

}  // namespace quill::sandbox
