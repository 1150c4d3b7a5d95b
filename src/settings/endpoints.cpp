/*
 * Builds the server addresses from the text of endpoints.ini. loadEndpoints only supplies the
 * file's content, with an unreadable file counting as empty text, and endpointsFromText overlays
 * what it finds on the struct's defaults.
 */
#include "settings/endpoints.h"

#include "settings/ini_file.h"
#include "settings/ini_text.h"

namespace quill {

std::string endpointsFilePath(const std::string& programFolder) {
    return programFolder + "/options/endpoints.ini";
}

Endpoints loadEndpoints(const std::string& programFolder) {
    return endpointsFromText(IniFile(endpointsFilePath(programFolder)).content().value_or(""));
}

Endpoints endpointsFromText(std::string_view content) {
    static constexpr IniName kNames[] = {
        {"ENDPOINTS", "gateway"},
        {"ENDPOINTS", "item_host"},
        {"ENDPOINTS", "mall_item_host"},
        {"ENDPOINTS", "vendor_base"},
    };
    std::vector<std::string> read = readIniValues(content, kNames);
    Endpoints endpoints;
    // Same order as kNames: read[i] belongs to fields[i], so a new entry goes at the same position
    // in both arrays. readIniValues returns one value per name, which keeps i within fields.
    std::string* const fields[] = {&endpoints.gatewayAddress, &endpoints.itemHost,
                                   &endpoints.mallItemHost, &endpoints.vendorServerBase};
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!read[i].empty()) {  // a missing or empty key keeps its default
            *fields[i] = std::move(read[i]);
        }
    }
    return endpoints;
}

}  // namespace quill
