/*
 * Carries out one blocking HTTP exchange on a libcurl handle. Empty options are filled in first,
 * then the proxy route is chosen from the encoded address, and verb, body, headers and time limits
 * are set before the transfer runs. The route is used again afterwards to judge how the transfer
 * ended. Early returns leave the body empty.
 */
#include "web/scripted_http_fetch.h"

#include <algorithm>

#include "common/gbk_literal.h"
#include "web/address_parts.h"
#include "web/curl_session.h"
#include "web/received_cookies.h"
#include "web/request_headers.h"
#include "web/transfer_settings.h"

namespace quill {

ScriptedHttpResult scriptedHttpFetch(std::string_view address, ScriptedHttpFetchOptions& options) {
    ScriptedHttpResult result;
    if (!curl::ready()) {
        result.noHttpClient = true;
        result.message = "系统不支持本操作"_gbk;
        return result;
    }
    if (options.httpMethod.empty()) {
        options.httpMethod = "GET";
    }
    if (options.referrer.empty()) {
        options.referrer = std::string(address);
    }
    const TransferSettings settings = transferSettings();
    const WebLimits& limits = settings.limits;
    const std::string url = encodeForClient(address);
    const ProxyRoute route = proxyRoute(settings, url);
    curl::Easy easy = curl::makeEasy(settings, route);
    if (!easy) {
        result.noHttpClient = true;
        result.message = "系统不支持本操作"_gbk;
        return result;
    }
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));

    const std::string& verb = options.httpMethod;
    // POSTFIELDS makes libcurl send a POST, even with size 0. It keeps only the pointer, so
    // options.body must stay unchanged until the transfer returns.
    if (!options.body.empty() || verb == "POST") {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(options.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, options.body.data());
    }
    // NOBODY tells libcurl to expect no body after the headers; a custom verb "HEAD" would leave
    // it waiting for one.
    if (verb == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (verb != "GET" && verb != "POST") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verb.c_str());
    } else if (verb == "GET" && !options.body.empty()) {
        // The body above switched the request to POST; this restores the verb on the wire while
        // the body still goes out.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
    }

    curl::HeaderList headers;
    bool listMade = true;
    for (const std::string& line : scriptedHeaderLines(options.referrer, options.cookies)) {
        listMade = listMade && headers.add(line);
    }
    // A name with nothing after the colon removes the header libcurl would add itself; without
    // "Expect:" a large body could first wait for a 100 answer.
    listMade = listMade && headers.add("Expect:") && headers.add("Proxy-Connection:");
    if (!listMade) {
        return result;
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    const auto phaseMs = static_cast<long>(limits.scriptedPhaseTimeout.count());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, phaseMs);
    // Sending and receiving: the exchange fails when not one byte moves for a whole phase.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds, rounded up: 1500 ms gives 2. The minimum is 1 because 0 would turn the stall
    // check off.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, (phaseMs + 999) / 1000));
    if (options.wholeLimit) {
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(limits.scriptedWholeTimeout.count()));
    }

    curl::Answer answer(limits.maxBodyBytes);
    answer.attachTo(h);
    const CURLcode code = curl::perform(h, options.stop, {});
    // Read before the failure return, so a failed exchange also reports its reason; a partly
    // received body and its cookies are dropped.
    result.outcome = curl::outcomeOf(h, code, route);
    if (code != CURLE_OK) {
        return result;
    }
    if (options.receivedCookies.has_value()) {
        appendReceivedCookies(*options.receivedCookies, answer.headerBlock);
    }
    result.body = std::move(answer.body);
    return result;
}

ScriptedHttpResult scriptedHttpFetch(std::string_view address) {
    ScriptedHttpFetchOptions options;
    return scriptedHttpFetch(address, options);
}

}  // namespace quill
