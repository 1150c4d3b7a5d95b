#pragma once
// The sandbox's marketplace content, generated from a seed: the items the gateway knows, the
// shops that list them and the pictures they name.
//
// Item k (k from 1) has the id 41000000000 + k. What each item exercises is fixed by
// (k - 1) % 8, so any catalogue of 8 items or more covers every case; the seed only varies
// the words, prices, counts and places. Texts are UTF-8, as the gateway sends them, before any
// XML or HTML escaping.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "picture_bytes.h"

namespace quill::sandbox {

struct Sku {
    std::string skuId;
    std::string price;
    std::string quantity;
    std::string outerId;
    std::string properties;
};

struct PropertyPicture {
    std::string url;
    std::string properties;
};

struct CatalogueItem {
    std::string numIid;
    std::string title;
    bool titleInCdata = false;  // the title is sent raw inside CDATA instead of escaped
    std::string cid, sellerCids, state, city, price, num, validThru, freightPayer;
    std::string emsFee, expressFee, postFee, listTime, modified, delistTime, props;
    std::string approveStatus, hasWarranty, hasDiscount, hasInvoice, hasShowcase, postageId;
    std::string inputPids, inputStr, outerId, propertyAlias;
    std::vector<Sku> skus;
    std::string desc;          // HTML with CR LF line ends
    bool descInCdata = false;  // the description is sent raw inside CDATA instead of escaped
    std::vector<std::string> mainPictures;
    std::vector<PropertyPicture> propertyPictures;
};

enum class ShopLayout { Putong, Wangpu, Dianpujie };

// The layout's name as the marketplace's pages call it ("普通", "旺铺", "店铺街"), UTF-8.
std::string_view layoutName(ShopLayout layout);

struct ShopEntry {
    std::string numIid;
    std::string name;
    std::string price;
    bool linkEndsAtId = false;  // "普通" only: no "&" after the id, so the walk cannot read it
    bool priceShown = true;     // false for the last entry of a "普通" shop
};

struct ShopCategory {
    std::string key;  // served as scid=, catId= and category-KEY.htm alike
    std::vector<ShopEntry> entries;
};

struct Shop {
    std::string name;   // machine name: putong, wangpu, dianpujie, empty
    std::string title;  // the shop's display name
    ShopLayout layout = ShopLayout::Putong;
    int perPage = 6;
    std::vector<ShopEntry> entries;
    std::vector<ShopCategory> categories;
};

// Number of search pages for that many entries (0 for none).
int pageCount(std::size_t entryCount, int perPage);

struct PictureEntry {
    PictureFormat format = PictureFormat::Jpeg;
    bool answersEmpty = false;  // the address exists but its body is empty
};

// Every item alike, for benchmarks: that many main, property and description pictures, each
// at an address of its own. All zero: the eight kinds of item in turn.
struct PictureShape {
    int main = 0;
    int property = 0;  // at most 3
    int description = 0;
    bool uniform() const { return main != 0 || property != 0 || description != 0; }
};

class Catalogue {
  public:
    // pictureBase is "http://127.0.0.1:PORT", the server that answers the picture paths (or a
    // front of it).
    Catalogue(std::uint64_t seed, int itemCount, const std::string& pictureBase,
              PictureShape shape = {});

    const std::vector<CatalogueItem>& items() const { return items_; }
    const CatalogueItem* findItem(std::string_view numIid) const;
    const std::vector<Shop>& shops() const { return shops_; }
    const Shop* findShop(std::string_view name) const;

    // The picture at a path ("/taobao/...", GBK bytes, query removed), or nullptr.
    const PictureEntry* findPicture(std::string_view gbkPath) const;
    const std::map<std::string, PictureEntry>& pictures() const { return pictures_; }

  private:
    std::string picture(const std::string& path, PictureFormat format, bool answersEmpty = false);
    void buildItem(int k, std::uint64_t& state);
    PictureShape shape_;
    void buildShops();

    std::string pictureBase_;
    std::vector<CatalogueItem> items_;
    std::map<std::string, std::size_t, std::less<>> itemIndex_;
    std::vector<Shop> shops_;
    std::map<std::string, PictureEntry> pictures_;  // key: GBK path
};

// A summary in tab-separated UTF-8 lines: items, shops with their pages and categories,
// pictures. Served at /control/catalogue.
std::string catalogueListing(const Catalogue& catalogue,
                             const std::map<std::string, std::string>& shopAddresses);

}  // namespace quill::sandbox
