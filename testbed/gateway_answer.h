#pragma once
// The gateway's answers: item_get_response for an item, error_response for a refused call.
// Both are UTF-8 XML without line breaks between elements, as the marketplace sends them.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "catalogue.h"

namespace quill::sandbox {

// & < > " ' as entity references.
// "&", "<", ">" and '"' as entities, and "'" too unless the text goes into an HTML page.
std::string xmlEscape(std::string_view text, bool apostrophe = true);

// The requested fields of the fields parameter ("title,desc,item_img.url,..."), names
// trimmed of spaces.
std::set<std::string, std::less<>> requestedFields(std::string_view fields);

// item_get_response/item with the fields asked for, elements in name order.
std::string itemAnswer(const CatalogueItem& item, const std::set<std::string, std::less<>>& fields);

struct GatewayError {
    int code = 0;
    std::string msg;
    std::string subCode;  // empty: no sub_code element
    std::string subMsg;   // empty: no sub_msg element
};

std::string errorAnswer(const GatewayError& error);

// The platform's refusals that a fault switch can pin on an app key (codes 11, 12, 13, 24, 25,
// 28, 29 and 31), with the msg the gateway sends and a sub code; nothing for any other code.
std::optional<GatewayError> platformRefusal(int code);

}  // namespace quill::sandbox
