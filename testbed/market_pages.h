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
// nothing. itemHost is "127.0.0.1:PORT" of the item pages.
std::string searchPage(const Shop& shop, const std::vector<ShopEntry>& entries, int page,
                       const std::string& itemHost);

// The shop's front page, linking its search and category pages.
std::string shopHomePage(const Shop& shop);

// /item.htm?id=N: the page title and the itemId marker. mall picks the mall's page style.
std::string itemPage(const CatalogueItem& item, bool mall);
// The text between <title> and </title> of that page (GBK): what an item intake lists.
std::string itemPageTitle(const CatalogueItem& item, bool mall);
std::string missingItemPage();

std::string vendorNewsPage();
std::string vendorHelpPage();

}  // namespace quill::sandbox
