#include "web/proxy_choice.h"

namespace quill {

std::string shownProxy(const std::string& address, const std::string& userName,
                       const std::string& password) {
    if (userName.empty() && password.empty()) {
        return address;
    }
    const std::size_t mark = address.find("://");
    const std::size_t hostStart = mark == std::string::npos ? 0 : mark + 3;
    std::string credentials = userName;
    if (!password.empty()) {
        credentials += ":***";
    }
    return address.substr(0, hostStart) + credentials + "@" + address.substr(hostStart);
}

}  // namespace quill
