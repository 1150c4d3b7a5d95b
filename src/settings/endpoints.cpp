#include "settings/endpoints.h"

#include "settings/ini_file.h"

namespace quill {

std::string endpointsFilePath(const std::string& programFolder) {
    return programFolder + "/options/endpoints.ini";
}

Endpoints loadEndpoints(const std::string& programFolder) {
    const IniFile ini(endpointsFilePath(programFolder));
    Endpoints endpoints;
    auto take = [&](const char* key, std::string& field) {
        if (std::string value = ini.read("ENDPOINTS", key); !value.empty()) {
            field = std::move(value);
        }
    };
    take("gateway", endpoints.gatewayAddress);
    take("item_host", endpoints.itemHost);
    take("mall_item_host", endpoints.mallItemHost);
    take("vendor_base", endpoints.vendorServerBase);
    return endpoints;
}

}  // namespace quill
