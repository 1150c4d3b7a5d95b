#include "gateway/credential_pool.h"

#include "web/xml_document.h"

namespace quill {

std::vector<AppCredential> parseCredentialList(std::string_view document) {
    XmlDocument xml;
    xml.load(document);
    std::vector<AppCredential> entries;
    const int count = xml.childCountAt("@1");
    for (int i = 1; i <= count; ++i) {
        const std::string path = "@1/@" + std::to_string(i);
        entries.push_back({xml.attributeAt(path, "appkey").value_or(""),
                           xml.attributeAt(path, "appsecret").value_or("")});
    }
    return entries;
}

}  // namespace quill
