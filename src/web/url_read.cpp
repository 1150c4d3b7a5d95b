#include "web/url_read.h"

#include "web/address_parts.h"
#include "web/curl_session.h"
#include "web/web_limits.h"

namespace quill {

std::string urlRead(std::string_view address, std::stop_token stop, TransferOutcome* outcome) {
    TransferOutcome unused;
    TransferOutcome& ended = outcome != nullptr ? *outcome : unused;
    ended = TransferOutcome{TransferEnd::Stopped, 0, {}};
    if (stop.stop_requested()) {
        return {};
    }
    ended = TransferOutcome{TransferEnd::Unusable, 0, "no HTTP client"};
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
    ended = curl::outcomeOf(h, curl::perform(h, stop, {}));
    // An error page is not the picture: stored, it would be a broken file referenced as one.
    if (!ended.answered() || ended.httpStatus >= 400) {
        return {};
    }
    return std::move(answer.body);
}

}  // namespace quill
