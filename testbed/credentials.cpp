/*
 * Splits "KEY:SECRET" texts into credentials and writes credentials as XML without escaping, which
 * works because the parser refuses characters that would break an attribute.
 */
#include "credentials.h"

namespace quill::sandbox {

std::vector<Credential> defaultCredentials() {
    return {
        {"21380001", "5d0c2f9e7a1b4c63a8e2f01b9c7d4e55"},
        {"21380002", "e93a17c4b2d8460f9a5c3e71d2b08f16"},
        {"21380003", "0b7e4d21c9a3f5e8167d2c4b9e0a3f72"},
    };
}

bool parseCredential(std::string_view text, Credential& out) {
    // The first colon splits, so "a:b:c" gives key "a" and secret "b:c".
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
        return false;
    }
    // Where char is signed, UTF-8 bytes are negative and fail the lower bound; where it is
    // unsigned, they fail the upper one.
    for (char c : text) {
        // The pair goes into an XML attribute and a query value unescaped.
        if (c <= ' ' || c > '~' || c == '"' || c == '<' || c == '>' || c == '&') {
            return false;
        }
    }
    // Reached after every check has passed, so a refused text leaves out untouched.
    out.appKey = std::string(text.substr(0, colon));
    out.appSecret = std::string(text.substr(colon + 1));
    return true;
}

std::string app2Xml(const std::vector<Credential>& credentials) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<apps>\r\n";
    for (const auto& credential : credentials) {
        xml += "  <app appkey=\"" + credential.appKey + "\" appsecret=\"" + credential.appSecret +
               "\" />\r\n";
    }
    xml += "</apps>\r\n";
    return xml;
}

}  // namespace quill::sandbox
