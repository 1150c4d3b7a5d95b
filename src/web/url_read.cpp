#include "web/url_read.h"

#include "web/address_parts.h"
#include "web/curl_session.h"
#include "web/web_limits.h"

namespace quill {

std::string urlRead(std::string_view address, std::stop_token stop) {
    if (stop.stop_requested()) {
        return {};
    }
    const WebLimits limits = webLimits();
    curl::Easy easy = curl::makeEasy(limits.maxBodyBytes);
    if (!easy) {
        return {};
    }
    CURL* h = easy.get();
    const std::string url = encodeForClient(address);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl::HeaderList headers;
    if (!headers.add("Accept: */*")) {
        return {};
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.urlReadConnectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.urlReadTimeout.count()));

    curl::Answer answer(limits.maxBodyBytes);
    answer.attachTo(h);
    if (curl::perform(h, stop, {}) != CURLE_OK) {
        return {};
    }
    // An error page is not the picture: stored, it would be a broken file referenced as one.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        return {};
    }
    return std::move(answer.body);
}

}  // namespace quill
