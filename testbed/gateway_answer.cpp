/*
 * Builds the gateway's XML answers as strings, either an item with the fields asked for or an
 * error. requestedFields() turns the comma list of a call into a set, and itemAnswer() asks that
 * set about each element as it walks a fixed order. Texts pass through xmlEscape() on their way
 * into an element, except titles and descriptions marked for CDATA. Errors made by
 * platformRefusal() or elsewhere become XML in errorAnswer(). Nothing is kept between calls.
 */
#include "gateway_answer.h"

namespace quill::sandbox {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

// Only the text is escaped; the name is written as it stands and must be a valid element name.
void element(std::string& out, std::string_view name, std::string_view text) {
    out += '<';
    out += name;
    out += '>';
    out += xmlEscape(text);
    out += "</";
    out += name;
    out += '>';
}

// The text goes in raw, so it must not hold "]]>", which would end the section early.
void cdataElement(std::string& out, std::string_view name, std::string_view text) {
    out += '<';
    out += name;
    out += "><![CDATA[";
    out += text;
    out += "]]></";
    out += name;
    out += '>';
}

}  // namespace

// Goes through the input once, so the "&" of a replacement is not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". Working byte by byte is fine for UTF-8, as its multi-byte characters contain no
// ASCII bytes.
std::string xmlEscape(std::string_view text, bool apostrophe) {
    std::string out;
    // An eighth more is a guess at the growth; the string still grows if there is more to escape.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                // An apostrophe may stand as it is in element text and in double-quoted
                // attributes, so replacing it is left to the caller.
                out += apostrophe ? "&apos;" : "'";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// "title, price,,title" gives the two names price and title: spaces around a name, empty pieces
// and repeats drop out. The std::less<> comparator lets itemAnswer() look names up by string_view
// without making a string.
std::set<std::string, std::less<>> requestedFields(std::string_view fields) {
    std::set<std::string, std::less<>> names;
    while (!fields.empty()) {
        const std::size_t comma = fields.find(',');
        std::string_view name = fields.substr(0, comma);
        fields = comma == std::string_view::npos ? std::string_view{} : fields.substr(comma + 1);
        while (!name.empty() && name.front() == ' ') {
            name.remove_prefix(1);
        }
        while (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);
        }
        if (!name.empty()) {
            names.emplace(name);
        }
    }
    return names;
}

// Names that match no element are ignored, so an empty or wholly unknown set still gives a
// well-formed answer with a nearly bare item element.
std::string itemAnswer(const CatalogueItem& item,
                       const std::set<std::string, std::less<>>& fields) {
    const auto asked = [&](std::string_view name) { return fields.count(name) != 0; };
    std::string out(kDeclaration);
    // Room for twice the description, since escaping its HTML makes it longer; this saves copying
    // a large text again and again.
    out.reserve(out.size() + 2048 + item.desc.size() * 2);
    out += "<item_get_response><item>";
    // Like the marketplace, a field without a value is left out.
    const auto plain = [&](std::string_view name, const std::string& value) {
        if (asked(name) && !value.empty()) {
            element(out, name, value);
        }
    };
    // Elements in name order, as the marketplace writes them.
    plain("approve_status", item.approveStatus);
    plain("cid", item.cid);
    plain("delist_time", item.delistTime);
    // Cannot use plain(), which would escape a description meant for CDATA, so the test for an
    // empty value is repeated here.
    if (asked("desc") && !item.desc.empty()) {
        item.descInCdata ? cdataElement(out, "desc", item.desc) : element(out, "desc", item.desc);
    }
    plain("ems_fee", item.emsFee);
    plain("express_fee", item.expressFee);
    plain("freight_payer", item.freightPayer);
    plain("has_discount", item.hasDiscount);
    plain("has_invoice", item.hasInvoice);
    plain("has_showcase", item.hasShowcase);
    plain("has_warranty", item.hasWarranty);
    plain("input_pids", item.inputPids);
    plain("input_str", item.inputStr);
    // Both names give the same result, as a picture is written with id, position and url either
    // way.
    if ((asked("item_img") || asked("item_img.url")) && !item.mainPictures.empty()) {
        out += "<item_imgs>";
        for (std::size_t i = 0; i < item.mainPictures.size(); ++i) {
            out += "<item_img>";
            // Ids count from 1 and positions from 0, so the first picture has id 1 and position 0.
            element(out, "id", std::to_string(i + 1));
            element(out, "position", std::to_string(i));
            element(out, "url", item.mainPictures[i]);
            out += "</item_img>";
        }
        out += "</item_imgs>";
    }
    plain("list_time", item.listTime);
    // City and state come as a pair under this one name; asking for "city" alone gives nothing.
    if (asked("location")) {
        out += "<location>";
        element(out, "city", item.city);
        element(out, "state", item.state);
        out += "</location>";
    }
    plain("modified", item.modified);
    plain("num", item.num);
    plain("outer_id", item.outerId);
    plain("post_fee", item.postFee);
    plain("postage_id", item.postageId);
    plain("price", item.price);
    // "prop_img" asks for both parts, while "prop_img.url" gives the url without the properties.
    // Id and position are written in either case.
    const bool propUrl = asked("prop_img") || asked("prop_img.url");
    const bool propProperties = asked("prop_img") || asked("prop_img.properties");
    if ((propUrl || propProperties) && !item.propertyPictures.empty()) {
        out += "<prop_imgs>";
        for (std::size_t i = 0; i < item.propertyPictures.size(); ++i) {
            out += "<prop_img>";
            element(out, "id", std::to_string(i + 1));
            element(out, "position", std::to_string(i));
            if (propProperties) {
                element(out, "properties", item.propertyPictures[i].properties);
            }
            if (propUrl) {
                element(out, "url", item.propertyPictures[i].url);
            }
            out += "</prop_img>";
        }
        out += "</prop_imgs>";
    }
    plain("property_alias", item.propertyAlias);
    plain("props", item.props);
    plain("seller_cids", item.sellerCids);
    // Once asked for, a sku carries all five of its elements, even an empty outer_id, unlike the
    // item's own plain fields.
    if ((asked("sku") || asked("skus")) && !item.skus.empty()) {
        out += "<skus>";
        for (const auto& sku : item.skus) {
            out += "<sku>";
            element(out, "outer_id", sku.outerId);
            element(out, "price", sku.price);
            element(out, "properties", sku.properties);
            element(out, "quantity", sku.quantity);
            element(out, "sku_id", sku.skuId);
            out += "</sku>";
        }
        out += "</skus>";
    }
    // Written even when empty, where plain() would leave it out.
    if (asked("title")) {
        item.titleInCdata ? cdataElement(out, "title", item.title)
                          : element(out, "title", item.title);
    }
    plain("valid_thru", item.validThru);
    out += "</item></item_get_response>";
    return out;
}

// Code and message are there in every error, while the two sub elements appear only when they have
// a text.
std::string errorAnswer(const GatewayError& error) {
    std::string out(kDeclaration);
    out += "<error_response>";
    element(out, "code", std::to_string(error.code));
    element(out, "msg", error.msg);
    if (!error.subCode.empty()) {
        element(out, "sub_code", error.subCode);
    }
    if (!error.subMsg.empty()) {
        element(out, "sub_msg", error.subMsg);
    }
    out += "</error_response>";
    return out;
}

// Also the test for a valid code: parseKeyErrors() accepts exactly the codes listed here, so a new
// case can be set through key_error without further change. Any other code, such as 15, gives
// nullopt.
std::optional<GatewayError> platformRefusal(int code) {
    switch (code) {
        case 11:
            return GatewayError{code, "Insufficient ISV Permissions",
                                "isv.permission-api-package-limit", "scope ids is 11655"};
        case 12:
            return GatewayError{code, "Insufficient User Permissions",
                                "isv.permission-user-unauthorized",
                                "the seller has not authorized this app"};
        case 13:
            return GatewayError{code, "Insufficient Partner Permissions",
                                "isv.permission-partner-limit",
                                "the partner may not call this api"};
        case 24:
            return GatewayError{code, "Missing Signature", "isv.missing-parameter:sign",
                                "sign is required"};
        case 25:
            return GatewayError{code, "Invalid Signature", "isv.invalid-signature",
                                "sign does not match the parameters"};
        case 28:
            return GatewayError{code, "Missing App Key", "isv.missing-parameter:app_key",
                                "app_key is required"};
        case 29:
            return GatewayError{code, "Invalid App Key", "isv.appkey-not-exists",
                                "no app has this app_key"};
        case 31:
            return GatewayError{code, "Invalid Timestamp", "isv.invalid-timestamp",
                                "time stamp outside the allowed window of the gateway clock"};
        default:
            return std::nullopt;
    }
}

}  // namespace quill::sandbox
