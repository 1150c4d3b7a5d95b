/*
 * Builds one XML item answer of a chosen size and the lookup paths that go with it. makeAnswer
 * assembles the text from the inside out with element() and stores the picture and sku counts
 * beside it. makePaths then works from those counts alone and never looks at the XML. The two are
 * joined only by kItem and by tag names written out on both sides, so a tag renamed in makeAnswer
 * must also be renamed in kFields, Paths or makePaths.
 */
#pragma once
// The item_get_response answers the XML bench reads, declared UTF-8 as the gateway sends them,
// and every path the collection reads in one, built once.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quill::bench {

inline constexpr std::string_view kItem = "item_get_response/item/";
// Relative to kItem; a slash reaches into a nested element, as for the two parts of location. The
// order is not that of the XML, where desc comes third and title near the end.
inline constexpr std::string_view kFields[] = {
    "title",          "cid",          "seller_cids", "location/state", "location/city",
    "price",          "num",          "valid_thru",  "freight_payer",  "ems_fee",
    "express_fee",    "post_fee",     "list_time",   "props",          "modified",
    "approve_status", "has_warranty", "input_pids",  "input_str",      "outer_id",
    "property_alias", "desc"};

// The counts must equal the number of elements in bytes, because makePaths derives its numbered
// paths from them.
struct Answer {
    std::string bytes;
    int pictures = 0;
    int propertyPictures = 0;
    int skus = 0;
};

// The text goes in unescaped, which is what lets calls nest; plain text must therefore arrive
// already escaped.
inline std::string element(std::string_view name, std::string_view text) {
    return "<" + std::string(name) + ">" + std::string(text) + "</" + std::string(name) + ">";
}

// A description as the gateway sends it: HTML with its markup escaped, mostly Chinese.
inline std::string description(std::size_t bytes) {
    const std::string paragraph =
        "&lt;p&gt;&lt;span style=&quot;font-size:14px;color:#333&quot;&gt;"
        "春季新款纯棉连衣裙，面料柔软亲肤，透气舒适，做工精细，版型修身显瘦。"
        "&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;img src=&quot;"
        "http://img01.taobaocdn.com/imgextra/i1/123456789/T2abcdefghij_!!123456789.jpg"
        "&quot; align=&quot;absmiddle&quot; /&gt;&lt;/p&gt;"
        "&lt;p&gt;尺码：S M L "
        "XL；颜色：米白、藏青、酒红。洗涤建议：冷水手洗，不可漂白。&lt;/p&gt;\n";
    std::string out;
    // Appends whole paragraphs only, so no entity or multi-byte character is cut. The result may
    // exceed the requested bytes by less than one paragraph, and a request of 0 gives an empty
    // string.
    while (out.size() < bytes) {
        out += paragraph;
    }
    return out;
}

inline Answer makeAnswer(std::size_t descriptionBytes, int pictures, int propertyPictures,
                         int skus) {
    // Filled by position, so the three counts must stay in the order Answer declares them.
    Answer answer{R"(<?xml version="1.0" encoding="utf-8" ?>)", pictures, propertyPictures, skus};
    std::string item;
    item += element("approve_status", "onsale");
    item += element("cid", "50010850");
    item += element("desc", description(descriptionBytes));
    item += element("ems_fee", "20.00") + element("express_fee", "10.00");
    item += element("freight_payer", "seller") + element("has_warranty", "true");
    item += element("input_pids", "20000,13021751") + element("input_str", "自有品牌,A1023");
    item += "<item_imgs>";
    // Positions and ids count from 0 here, while makePaths numbers from @1: three pictures get
    // positions 0 to 2 and paths @1 to @3. With a count of 0 the empty item_imgs element is still
    // written.
    for (int i = 0; i < pictures; ++i) {
        item += element("item_img", element("id", std::to_string(1000 + i)) +
                                        element("position", std::to_string(i)) +
                                        element("url",
                                                "http://img03.taobaocdn.com/bao/uploaded/"
                                                "i3/T1xyz" +
                                                    std::to_string(i) + ".jpg"));
    }
    item += "</item_imgs>";
    item += element("list_time", "2013-06-18 09:05:07");
    item += element("location", element("city", "杭州") + element("state", "浙江"));
    item += element("modified", "2013-06-20 14:30:00") + element("num", "386");
    item += element("outer_id", "QX-2013-0618") + element("post_fee", "8.00");
    item += element("price", "168.00");
    item += "<prop_imgs>";
    for (int i = 0; i < propertyPictures; ++i) {
        item += element("prop_img",
                        element("id", std::to_string(2000 + i)) +
                            element("position", std::to_string(i)) +
                            element("properties", "1627207:" + std::to_string(28320 + i)) +
                            element("url", "http://img04.taobaocdn.com/bao/uploaded/i4/T2p" +
                                               std::to_string(i) + ".jpg"));
    }
    item += "</prop_imgs>";
    item += element("property_alias", "1627207:28320:米白;1627207:28321:藏青");
    item += element("props", "20000:3275069;1627207:28320;1627207:28321;20509:28314;20509:28315");
    item += element("seller_cids", ",352915412,");
    item += "<skus>";
    // The property value is numbered as in prop_imgs: index 1 gives 1627207:28321 in both lists.
    for (int i = 0; i < skus; ++i) {
        item += element(
            "sku",
            element("created", "2013-06-18 09:05:07") + element("modified", "2013-06-20 14:30:00") +
                element("outer_id", "QX-" + std::to_string(i)) + element("price", "168.00") +
                element("properties", "1627207:" + std::to_string(28320 + i) + ";20509:28314") +
                element("properties_name", "1627207:28320:颜色:米白") +
                element("quantity", std::to_string(10 + i)) +
                element("sku_id", std::to_string(30000000 + i)));
    }
    item += "</skus>";
    item += element("title", "春季新款 纯棉修身连衣裙 韩版显瘦中长款");
    item += element("valid_thru", "14");
    // Appended, not assigned, to keep the XML declaration at the front.
    answer.bytes += element("item_get_response", element("item", item));
    return answer;
}

// Every path the collection reads, built once, as a worker would build them per item.
struct Paths {
    std::vector<std::string> fields;
    // Stands outside kItem; makeAnswer writes no msg element.
    std::string msg = "@1/msg";
    std::string pictures = std::string(kItem) + "item_imgs";
    std::string propertyPictures = std::string(kItem) + "prop_imgs";
    std::string skus = std::string(kItem) + "skus";
    std::vector<std::string> pictureUrls;
    std::vector<std::string> propertyPictureFields;
    std::vector<std::string> skuFields;
};

inline Paths makePaths(const Answer& answer) {
    Paths paths;
    for (const std::string_view field : kFields) {
        paths.fields.push_back(std::string(kItem) + std::string(field));
    }
    for (int k = 1; k <= answer.pictures; ++k) {
        paths.pictureUrls.push_back(paths.pictures + "/@" + std::to_string(k) + "/url");
    }
    for (int k = 1; k <= answer.propertyPictures; ++k) {
        for (const char* f : {"/url", "/properties"}) {
            paths.propertyPictureFields.push_back(paths.propertyPictures + "/@" +
                                                  std::to_string(k) + f);
        }
    }
    // Four paths per sku in one flat list, so a field sits at (k - 1) * 4 plus its place in the
    // inner list: the second sku's outer_id is at index 6.
    for (int k = 1; k <= answer.skus; ++k) {
        for (const char* f : {"/price", "/quantity", "/outer_id", "/properties"}) {
            paths.skuFields.push_back(paths.skus + "/@" + std::to_string(k) + f);
        }
    }
    return paths;
}

}  // namespace quill::bench
