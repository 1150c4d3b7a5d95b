/*
 * Chooses entries from the numbered pool, by going round it or down from its end, and reads the
 * XML list such a pool is built from. Numbers start at 1, so 0 can mean none.
 */
#include "gateway/credential_pool.h"

#include "common/trim.h"
#include "web/xml_document.h"

namespace quill {

int CredentialPool::nextUsable(int number) const {
    const int count = size();
    for (int step = 1; step <= count; ++step) {
        // With 3 entries and number 3, step 1 gives (3 - 1 + 1) % 3 + 1 = 1. The last step lands
        // on number itself, so a sole usable entry is found again.
        const int k = (number - 1 + step) % count + 1;
        if (usable(k)) {
            return k;
        }
    }
    return 0;
}

int CredentialPool::lastUsable() const {
    for (int k = size(); k >= 1; --k) {
        if (usable(k)) {
            return k;
        }
    }
    return 0;
}

CredentialList parseCredentialList(std::string_view document) {
    XmlDocument xml;
    xml.load(document);
    CredentialList list;
    const int count = xml.childCountAt("@1");
    for (int i = 1; i <= count; ++i) {
        const std::string path = "@1/@" + std::to_string(i);
        AppCredential entry{xml.attributeAt(path, "appkey").value_or(""),
                            xml.attributeAt(path, "appsecret").value_or("")};
        if (trimSpaces(entry.appKey).empty() || trimSpaces(entry.appSecret).empty()) {
            ++list.incomplete;
        } else {
            list.entries.push_back(std::move(entry));
        }
    }
    return list;
}

}  // namespace quill
