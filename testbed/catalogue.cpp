/*
 * Generates a made-up shop catalogue from a seed: items with prices, SKUs, descriptions and
 * pictures, and shops that list those items page by page. The constructor builds the items first,
 * passing one random state through them, and then the shops, which draw on the finished items.
 * Each picture address put into an item is registered on the way, so that a later lookup by path
 * finds its format. After construction the catalogue is read through the find functions, and
 * catalogueListing writes it out as text for comparison with what a client fetched.
 */
#include "catalogue.h"

#include <cstdio>

#include "common/gbk_text.h"

namespace quill::sandbox {
namespace {

// Item numbers k start at 1, so the first id handed out is 41000000001.
constexpr std::uint64_t kFirstItemId = 41000000000ULL;

// One step of the SplitMix64 generator. The state advances by a fixed odd constant and only the
// returned copy is mixed, so any seed will do, 0 included.
std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Gives 0 to bound - 1; bound must be positive, as it is the divisor. Each call uses up one step
// of the shared state, so adding, removing or moving a draw changes the values that come after it.
int below(std::uint64_t& state, int bound) {
    return static_cast<int>(nextRandom(state) % static_cast<std::uint64_t>(bound));
}

// The array length is deduced, so a list can grow without a change here, though the values picked
// for a given seed then shift.
template <std::size_t N>
std::string pick(std::uint64_t& state, const char* const (&list)[N]) {
    return list[below(state, static_cast<int>(N))];
}

// Works in whole cents to avoid rounding. The upper bound is exclusive: 9 and 500 give 900 +
// 0..49099 cents, that is "9.00" to "499.99". highYuan must be greater than lowYuan.
std::string money(std::uint64_t& state, int lowYuan, int highYuan) {
    const int cents = lowYuan * 100 + below(state, (highYuan - lowYuan) * 100);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
    return text;
}

// Nothing is checked here; the caller has to pass a day that exists in the month.
std::string dateTime(int month, int day, int hour, int minute, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "2013-%02d-%02d %02d:%02d:%02d", month, day, hour, minute,
                  second);
    return text;
}

std::string_view extension(PictureFormat format) {
    switch (format) {
        case PictureFormat::Jpeg:
            return "jpg";
        case PictureFormat::Png:
            return "png";
        case PictureFormat::Gif:
            return "gif";
    }
    // Reached only by a value outside the enumeration.
    return "jpg";
}

const char* const kAdjectives[] = {"新款", "韩版", "修身", "加厚", "纯棉", "简约",
                                   "时尚", "复古", "休闲", "百搭", "正品", "清仓"};
const char* const kNouns[] = {"连衣裙", "牛仔裤", "羊毛衫", "运动鞋", "双肩包", "保温杯",
                              "手机壳", "棉拖鞋", "针织衫", "羽绒服", "帆布鞋", "台灯"};
const char* const kBrands[] = {"其他品牌", "自有品牌", "无品牌"};
// Province and city. buildItem draws the row with a literal 6, which has to follow the number of
// rows.
const char* const kPlaces[][2] = {{"浙江", "杭州"}, {"广东", "广州"}, {"上海", "上海"},
                                  {"江苏", "苏州"}, {"福建", "泉州"}, {"北京", "北京"}};

// Sale-property values: colours (pid 1627207) and sizes (pid 20509).
const char* const kColourVids[] = {"28320", "28326", "28335"};
// Runs parallel to kColourVids: the same index gives a colour's value id and its name, so both
// arrays must change together.
const char* const kColourNames[] = {"酒红色", "墨绿色", "藏青色"};
const char* const kSizeVids[] = {"28383", "28384", "28385", "28386"};

}  // namespace

std::string_view layoutName(ShopLayout layout) {
    switch (layout) {
        case ShopLayout::Putong:
            return "普通";
        case ShopLayout::Wangpu:
            return "旺铺";
        case ShopLayout::Dianpujie:
            return "店铺街";
    }
    return "";
}

// Rounds up: 40 entries at 6 a page give 45 / 6 = 7 pages, 13 at 5 give 17 / 5 = 3, and no entries
// give 0 pages. perPage must be positive.
int pageCount(std::size_t entryCount, int perPage) {
    return static_cast<int>((entryCount + static_cast<std::size_t>(perPage) - 1) /
                            static_cast<std::size_t>(perPage));
}

Catalogue::Catalogue(std::uint64_t seed, int itemCount, const std::string& pictureBase,
                     PictureShape shape)
    : shape_(shape), pictureBase_(pictureBase) {
    // One state runs through all items, so what an item draws depends on the items before it. With
    // an itemCount of 0 the shops are still built, but without entries.
    std::uint64_t state = seed;
    for (int k = 1; k <= itemCount; ++k) {
        buildItem(k, state);
    }
    // Has to come after the loop, because the shop entries are taken from items_.
    buildShops();
}

// Registers the picture under its GBK path and returns the full address with the path as given.
// The same path registered again replaces the entry, so repeated use in one description leaves a
// single picture.
std::string Catalogue::picture(const std::string& path, PictureFormat format, bool answersEmpty) {
    pictures_[utf8ToGbk(path)] = PictureEntry{format, answersEmpty};
    return pictureBase_ + path;
}

void Catalogue::buildItem(int k, std::uint64_t& state) {
    CatalogueItem item;
    // Items cycle through eight profiles: k = 1 gives 0, k = 6 gives 5, k = 9 gives 0 again. Eight
    // items in a row therefore cover every variant of the switch below, unless the shape is
    // uniform.
    const int profile = (k - 1) % 8;
    const std::string id = std::to_string(kFirstItemId + static_cast<std::uint64_t>(k));
    item.numIid = id;

    const std::string adjective = pick(state, kAdjectives);
    const std::string adjective2 = pick(state, kAdjectives);
    const std::string noun = pick(state, kNouns);
    const std::string noun2 = pick(state, kNouns);
    const auto& place = kPlaces[below(state, 6)];

    item.cid = std::to_string(50010000 + below(state, 900000));
    // A comma-separated list with a comma at both ends. The two ranges, 700000000 to 700099998 and
    // 700100000 to 700199998, do not overlap, so the two ids always differ.
    item.sellerCids = "," + std::to_string(700000000 + below(state, 99999)) + "," +
                      std::to_string(700100000 + below(state, 99999)) + ",";
    item.state = place[0];
    item.city = place[1];
    item.price = money(state, 9, 500);
    item.num = std::to_string(10 + below(state, 990));
    item.validThru = below(state, 2) == 0 ? "7" : "14";
    item.emsFee = money(state, 15, 30);
    item.expressFee = money(state, 8, 15);
    item.postFee = money(state, 5, 10);
    // At most 20, so that day + 7 for the delisting is at most 27 and stays within June.
    const int day = 1 + below(state, 20);
    item.listTime = dateTime(6, day, below(state, 24), below(state, 60), below(state, 60));
    item.delistTime = dateTime(6, day + 7, below(state, 24), below(state, 60), below(state, 60));
    item.modified = dateTime(6, day + 1, below(state, 24), below(state, 60), below(state, 60));
    // Profile 5 is the one item kind not on sale. This and the other tests of the profile before
    // the switch also apply to uniform items, which differ only in what the switch fills in.
    item.approveStatus = profile == 5 ? "instock" : "onsale";
    item.hasWarranty = profile == 5 ? "false" : "true";
    item.hasDiscount = below(state, 2) == 0 ? "true" : "false";
    item.hasInvoice = "false";
    item.hasShowcase = below(state, 2) == 0 ? "true" : "false";
    // Odd profiles get a postage id and let the buyer pay, even ones get "0" and a paying seller.
    // Only the odd ones use up a draw here.
    item.postageId = profile % 2 == 0 ? "0" : std::to_string(1000000 + below(state, 9000000));
    item.freightPayer = (profile % 2 == 1) ? "buyer" : "seller";
    item.inputPids = "20000";
    item.inputStr = pick(state, kBrands);
    item.outerId = "QM-" + std::to_string(k);

    const std::string brandPair = "20000:" + std::to_string(3275000 + below(state, 999));
    // Starts without a ";" because the parts that addSkus appends each bring their own in front.
    item.props = brandPair + ";13021751:" + std::to_string(3381000 + below(state, 999));
    if (profile == 5) {
        item.props += ";";  // some sellers' props already end with ";"
    }

    const auto ext = [](PictureFormat f) { return std::string(extension(f)); };
    // The directory number is k % 4 + 1, so k = 1 goes to i2 and k = 4 to i1. This and the next
    // three helpers register the picture as they build its address; an address put together by
    // hand would be unknown to findPicture.
    const auto mainPicture = [&](int n, PictureFormat f) {
        return picture("/taobao/bao/uploaded/i" + std::to_string(k % 4 + 1) + "/" + id + "_" +
                           std::to_string(n) + "." + ext(f),
                       f);
    };
    const auto descPicture = [&](const std::string& name, PictureFormat f) {
        return picture("/taobao/imgextra/" + id + "/" + name + "." + ext(f), f);
    };
    const auto foreignPicture = [&](const std::string& name) {
        return picture("/img/foreign/" + id + "_" + name + ".jpg", PictureFormat::Jpeg);
    };
    const auto emptyPicture = [&](const std::string& name) {
        return picture("/taobao/empty/" + id + "_" + name + ".jpg", PictureFormat::Jpeg, true);
    };

    // SKUs over colours and sizes; the colours they use get an alias and, when asked, a
    // property picture.
    const auto addSkus = [&](int skuCount, int colourCount, int pictureCount) {
        // colourCount must be 1 to 3 and the resulting number of sizes at most 4, the lengths of
        // the tables indexed below; pictureCount may not exceed 3 either.
        std::string colourProps, sizeProps;
        for (int c = 0; c < colourCount; ++c) {
            colourProps += std::string(";1627207:") + kColourVids[c];
            // The alias list has ";" only between entries, as in
            // "1627207:28320:酒红色;1627207:28326:墨绿色", while props takes one before each pair.
            item.propertyAlias += (c == 0 ? "" : ";") + std::string("1627207:") + kColourVids[c] +
                                  ":" + kColourNames[c];
        }
        // Rounds up, so that the sizes suffice for all SKUs: 3 SKUs over 2 colours need 4 / 2 = 2
        // sizes, 4 over 3 need 6 / 3 = 2.
        const int sizeCount = (skuCount + colourCount - 1) / colourCount;
        for (int s = 0; s < sizeCount; ++s) {
            sizeProps += std::string(";20509:") + kSizeVids[s];
        }
        item.props += colourProps + sizeProps;
        for (int j = 0; j < skuCount; ++j) {
            Sku sku;
            // Each item has ten ids to itself, so they stay unique while skuCount is at most 10: k
            // = 2 starts at 3000000020. The sum is done in long long because the base does not fit
            // a 32-bit int.
            sku.skuId = std::to_string(3000000000LL + static_cast<long long>(k) * 10 + j);
            sku.price = money(state, 9, 500);
            sku.quantity = std::to_string(below(state, 200));
            sku.outerId = "QM-" + std::to_string(k) + "-" + std::to_string(j + 1);
            // Colours change fastest. With 2 colours, j = 0, 1, 2 give colour 0 size 0, colour 1
            // size 0 and colour 0 size 1, so no combination repeats.
            sku.properties = std::string("1627207:") + kColourVids[j % colourCount] +
                             ";20509:" + kSizeVids[j / colourCount];
            item.skus.push_back(sku);
        }
        for (int c = 0; c < pictureCount; ++c) {
            // The third picture alone has a Chinese file name and is a PNG, so it takes a
            // pictureCount of 3 to cover that case.
            const bool chinese = c == 2;
            const std::string path =
                chinese ? "/taobao/imgextra/" + id + "/颜色图.png"
                        : "/taobao/bao/uploaded/i1/" + id + "_p" + std::to_string(c + 1) + ".jpg";
            item.propertyPictures.push_back(
                {picture(path, chinese ? PictureFormat::Png : PictureFormat::Jpeg),
                 std::string("1627207:") + kColourVids[c]});
        }
    };

    switch (shape_.uniform() ? -1 : profile) {
        case -1:  // the benchmarks' item: only its picture counts are asked for
            item.title = adjective + adjective2 + noun;
            // addSkus divides by the colour count, so it must not be called with 0.
            if (shape_.property > 0) {
                addSkus(shape_.property, shape_.property, shape_.property);
            }
            item.desc = "<P>" + adjective + noun + "</P>\r\n";
            for (int d = 1; d <= shape_.description; ++d) {
                item.desc += "<P><IMG src=\"" +
                             descPicture("d" + std::to_string(d), PictureFormat::Jpeg) +
                             "\"></P>\r\n";
            }
            for (int m = 1; m <= shape_.main; ++m) {
                item.mainPictures.push_back(mainPicture(m, PictureFormat::Jpeg));
            }
            break;
        case 0:  // plain; escaped description with upper- and lower-case picture tags
            item.title = adjective + adjective2 + noun + " 2013新款";
            item.desc = "<P>" + adjective + noun + ",质量保证,欢迎选购&nbsp;&nbsp;</P>\r\n" +
                        "<P><IMG src=\"" + descPicture("d1", PictureFormat::Jpeg) +
                        "\" align=\"absMiddle\"></P>\r\n" + "<p><img src=\"" +
                        descPicture("d2", PictureFormat::Png) + "\" width=\"750\"></p>\r\n" +
                        "<P>包邮,七天无理由退换</P>";
            item.mainPictures = {mainPicture(1, PictureFormat::Jpeg),
                                 mainPicture(2, PictureFormat::Png),
                                 mainPicture(3, PictureFormat::Gif)};
            break;
        case 1:  // "&amp;" and "'" in the title; SKUs; description in CDATA
            item.title = adjective + noun + "&amp;" + noun2 + " Lover's 情侣款";
            // Three SKUs over two colours leave the grid incomplete: the second colour lacks the
            // second size.
            addSkus(3, 2, 2);
            item.descInCdata = true;
            item.desc = "<div style=\"font-size:14px\">" + noun + "," + noun2 + "\r\n" +
                        "<img src=\"" + descPicture("d1", PictureFormat::Gif) + "\" />\r\n" +
                        "<img src=\"" + descPicture("d2", PictureFormat::Jpeg) + "\" />\r\n" +
                        "尺码表,请参考</div>";
            item.mainPictures = {mainPicture(1, PictureFormat::Jpeg),
                                 mainPicture(2, PictureFormat::Jpeg)};
            break;
        case 2:  // marks in a title sent in CDATA; background picture; Chinese picture names
            item.title = adjective + noun + "*特价|限时<秒杀>.包邮?";
            item.titleInCdata = true;
            item.desc = "<table width=\"750\" background=\"" +
                        descPicture("bg", PictureFormat::Jpeg) + "\">\r\n" + "<tr><td>限时特价," +
                        noun + "</td></tr></table>\r\n" + "<P><IMG src=\"" +
                        descPicture("细节图1", PictureFormat::Jpeg) + "\"></P>\r\n" +
                        "<P><IMG src=\"" + descPicture("细节图2", PictureFormat::Png) + "\"></P>";
            item.mainPictures = {
                picture("/taobao/imgextra/" + id + "/主图.jpg", PictureFormat::Jpeg)};
            break;
        case 3:  // marks in an escaped title; foreign, empty and query-string pictures
            item.title = noun + " <" + adjective + "> 款式.A*B|C?";
            addSkus(2, 2, 0);
            // Added by hand because addSkus was asked for no pictures. The value id is that of the
            // first colour, which the two SKUs above use.
            item.propertyPictures.push_back(
                {picture("/taobao/imgextra/" + id + "/颜色图.png", PictureFormat::Png),
                 "1627207:28320"});
            // The query string is added to the text after the picture is registered, so the
            // catalogue knows q1 by its plain path only. The picture e1 is registered with
            // answersEmpty set.
            item.desc = "<P>店主推荐," + noun + "</P>\r\n" + "<P><IMG src=\"" +
                        foreignPicture("f1") + "\"></P>\r\n" + "<P><IMG src=\"" +
                        emptyPicture("e1") + "\"></P>\r\n" + "<P><IMG src=\"" +
                        descPicture("q1", PictureFormat::Jpeg) + "?w=750&amp;h=500\"></P>";
            item.mainPictures = {mainPicture(1, PictureFormat::Jpeg), foreignPicture("m2")};
            break;
        case 4:  // many pictures; one description address twice
            item.title = adjective + adjective2 + noun + " 多图";
            addSkus(4, 3, 3);
            // Both calls for d1 build the same path and format, so the description names the
            // address twice while pictures_ holds it once.
            item.desc = "<P><IMG src=\"" + descPicture("d1", PictureFormat::Jpeg) + "\"></P>\r\n" +
                        "<P><img src=\"" + descPicture("d1", PictureFormat::Jpeg) + "\"></P>\r\n" +
                        "<P><IMG src=\"" + descPicture("d2", PictureFormat::Gif) + "\"></P>";
            item.mainPictures = {
                mainPicture(1, PictureFormat::Jpeg), mainPicture(2, PictureFormat::Png),
                mainPicture(3, PictureFormat::Gif), mainPicture(4, PictureFormat::Jpeg),
                mainPicture(5, PictureFormat::Png)};
            break;
        case 5:  // in the warehouse, no warranty; description without pictures
            item.title = adjective + noun + " v2.0 包邮?";
            item.desc = "<P>" + noun + ",纯文字描述,没有图片&nbsp;</P>\r\n<P>第二行,\"引号\"</P>";
            item.mainPictures = {mainPicture(1, PictureFormat::Png)};
            break;
        case 6:  // description in CDATA with a capitalised tag and a background it cannot match
            item.title = adjective + noun + " 细节图";
            addSkus(1, 1, 0);
            item.descInCdata = true;
            item.desc = "<P><IMG SRC=\"" + descPicture("细节图", PictureFormat::Jpeg) +
                        "\"></P>\r\n" + "<table background=\"" +
                        descPicture("bg2", PictureFormat::Png) +
                        "\"><tr><td>CDATA,背景图</td></tr></table>";
            item.mainPictures = {mainPicture(1, PictureFormat::Gif)};
            break;
        default:  // bare: no description, no pictures, no SKUs
            item.title = noun + " 简装";
            break;
    }
    // The index stores a position, not a pointer, since items_ may move its elements as it grows.
    // The line must stay before the push_back: size() is then the position the item will get, and
    // its id has not been moved away.
    itemIndex_.emplace(item.numIid, items_.size());
    items_.push_back(std::move(item));
}

void Catalogue::buildShops() {
    struct Plan {
        const char* name;
        const char* title;
        ShopLayout layout;
        int perPage;
        int entryCount;
    };
    // Seven pages, three pages, one page, a shop with nothing for sale, and a hundred pages
    // of forty items for the walk's benchmark.
    const Plan plans[] = {
        {"putong", "普通小店", ShopLayout::Putong, 6, 40},
        {"wangpu", "旺铺旗舰店", ShopLayout::Wangpu, 5, 13},
        {"dianpujie", "店铺街专卖", ShopLayout::Dianpujie, 8, 5},
        {"empty", "空空小店", ShopLayout::Putong, 6, 0},
        {"big", "百页大店", ShopLayout::Wangpu, 40, 4000},
    };
    // Runs on from shop to shop and wraps around the items. With 10 items, the first shop's 40
    // entries go through them four times, the second starts at item 0 again, and the third at 53 %
    // 10 = 3.
    std::size_t next = 0;
    int shopNumber = 0;
    for (const auto& plan : plans) {
        ++shopNumber;
        Shop shop;
        shop.name = plan.name;
        shop.title = plan.title;
        shop.layout = plan.layout;
        shop.perPage = plan.perPage;
        // The test for no items also keeps the modulo below from dividing by zero.
        for (int j = 0; j < plan.entryCount && !items_.empty(); ++j) {
            const CatalogueItem& item = items_[next++ % items_.size()];
            ShopEntry entry{item.numIid, item.title, item.price};
            // Among 40 entries this marks j = 3, 10, 17, 24, 31 and 38. The listing reports such
            // entries as readable=0.
            entry.linkEndsAtId = plan.layout == ShopLayout::Putong && j % 7 == 3;
            // In a Putong shop the last entry, j = 39 of 40, hides its price, and the listing
            // leaves that field blank.
            entry.priceShown = !(plan.layout == ShopLayout::Putong && j == plan.entryCount - 1);
            shop.entries.push_back(entry);
        }
        if (!shop.entries.empty()) {
            // Takes every second entry: 40 entries give 20, which is 4 pages at 6 a page. The key
            // is built from the shop's number, so the first shop has 700001001 for this category
            // and 700001002 for the narrow one.
            ShopCategory wide{std::to_string(700000000 + shopNumber * 1000 + 1), {}};
            for (std::size_t j = 0; j < shop.entries.size(); j += 2) {
                ShopEntry entry = shop.entries[j];
                // A category shows the price whatever the shop's own entry says; linkEndsAtId
                // carries over unchanged.
                entry.priceShown = true;
                wide.entries.push_back(entry);
            }
            // The first three entries at most, which fit on one page in each of the planned shops.
            ShopCategory narrow{std::to_string(700000000 + shopNumber * 1000 + 2), {}};
            for (std::size_t j = 0; j < shop.entries.size() && j < 3; ++j) {
                ShopEntry entry = shop.entries[j];
                entry.priceShown = true;
                narrow.entries.push_back(entry);
            }
            shop.categories = {wide, narrow};
        }
        shops_.push_back(std::move(shop));
    }
}

// The pointer refers to an element of items_ and holds only while that is neither changed nor
// destroyed. An unknown id gives null, which callers must test for.
const CatalogueItem* Catalogue::findItem(std::string_view numIid) const {
    const auto it = itemIndex_.find(numIid);
    return it == itemIndex_.end() ? nullptr : &items_[it->second];
}

const Shop* Catalogue::findShop(std::string_view name) const {
    for (const auto& shop : shops_) {
        if (shop.name == name) {
            return &shop;
        }
    }
    return nullptr;
}

// Expects the path in GBK bytes, as picture() stores it, with the leading slash but without
// pictureBase_ or a query string. For a path with Chinese characters, UTF-8 bytes would not match.
const PictureEntry* Catalogue::findPicture(std::string_view gbkPath) const {
    const auto it = pictures_.find(std::string(gbkPath));
    return it == pictures_.end() ? nullptr : &it->second;
}

// Writes one line per record, with tabs between fields and the kind of record first. Items come
// first, then each shop followed by its entries and categories, then the pictures. A shop missing
// from shopAddresses keeps its line with an empty address field, so the columns stay in place.
std::string catalogueListing(const Catalogue& catalogue,
                             const std::map<std::string, std::string>& shopAddresses) {
    std::string text;
    for (const auto& item : catalogue.items()) {
        text += "item\t" + item.numIid + "\tskus=" + std::to_string(item.skus.size()) +
                "\tmain_pictures=" + std::to_string(item.mainPictures.size()) +
                "\tproperty_pictures=" + std::to_string(item.propertyPictures.size()) +
                "\tprice=" + item.price + "\tcid=" + item.cid + "\tnum=" + item.num +
                "\ttitle=" + item.title + "\n";
    }
    for (const auto& shop : catalogue.shops()) {
        const auto address = shopAddresses.find(shop.name);
        text += "shop\t" + shop.name + "\t" + std::string(layoutName(shop.layout)) + "\t" +
                (address == shopAddresses.end() ? "" : address->second) +
                "\titems=" + std::to_string(shop.entries.size()) +
                "\tpages=" + std::to_string(pageCount(shop.entries.size(), shop.perPage)) + "\n";
        for (std::size_t j = 0; j < shop.entries.size(); ++j) {
            const ShopEntry& e = shop.entries[j];
            // Pages count from 1: at 6 a page, j = 5 is still on page 1 and j = 6 opens page 2, in
            // step with pageCount.
            text += "entry\t" + shop.name +
                    "\tpage=" + std::to_string(static_cast<int>(j) / shop.perPage + 1) + "\t" +
                    e.numIid + "\tprice=" + (e.priceShown ? e.price : "") +
                    "\treadable=" + (e.linkEndsAtId ? "0" : "1") + "\n";
        }
        for (const auto& category : shop.categories) {
            text += "category\t" + shop.name + "\t" + category.key +
                    "\titems=" + std::to_string(category.entries.size()) +
                    "\tpages=" + std::to_string(pageCount(category.entries.size(), shop.perPage)) +
                    "\n";
        }
    }
    // The keys are GBK, while the rest of the text is UTF-8, so each path is converted back before
    // it is added.
    for (const auto& [path, entry] : catalogue.pictures()) {
        text += "picture\t" + gbkToUtf8(path) + "\t" +
                (entry.answersEmpty ? std::string("empty") : std::string(extension(entry.format))) +
                "\n";
    }
    return text;
}

}  // namespace quill::sandbox
