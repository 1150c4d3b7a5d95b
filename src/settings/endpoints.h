#pragma once
// Where the marketplace and the vendor server are: options/endpoints.ini, section
// [ENDPOINTS], with built-in defaults for the real marketplace.

#include <string>
#include <string_view>

namespace quill {

struct Endpoints {
    std::string gatewayAddress = "http://gw.api.taobao.com/router/rest?";
    std::string itemHost = "item.taobao.com";
    std::string mallItemHost = "detail.tmall.com";
    std::string vendorServerBase;  // empty: credentials come from options/app2.xml
};

// "options/endpoints.ini" in the program's folder (GBK path).
std::string endpointsFilePath(const std::string& programFolder);

// Keys gateway, item_host, mall_item_host, vendor_base; a missing or empty key keeps its
// default.
Endpoints loadEndpoints(const std::string& programFolder);

// The same from the file's content.
Endpoints endpointsFromText(std::string_view content);

}  // namespace quill
