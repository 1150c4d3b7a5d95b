#include "web/http_fetch.h"

#include "common/gbk_search.h"
#include "common/trim.h"
#include "web/address_parts.h"
#include "web/connection_cache.h"
#include "web/curl_session.h"
#include "web/received_cookies.h"
#include "web/request_headers.h"
#include "web/transfer_settings.h"

namespace quill {
namespace {

// Longer raw header blocks are not read: no header text and no cookies from them.
constexpr std::size_t headerBlockLimit = 2048;

bool sameVerb(std::string_view method, std::string_view verb) {
    return asciiLower(method) == asciiLower(verb);
}

// The out-arguments of an answer with this header block.
void writeReceived(const HttpFetchOptions& options, std::string_view block) {
    if (options.receivedCookies != nullptr) {
        std::string cookies;
        appendReceivedCookies(cookies, block);
        *options.receivedCookies = std::move(cookies);
    }
    if (options.receivedHeaders != nullptr) {
        *options.receivedHeaders = std::string(block);
    }
}

void report(const HttpFetchOptions& options, TransferEnd end, std::string detail = {}) {
    if (options.outcome != nullptr) {
        *options.outcome = TransferOutcome{end, 0, std::move(detail), {}};
    }
}

}  // namespace

std::string httpFetch(std::string_view address, const HttpFetchOptions& options) {
    const bool post = sameVerb(options.httpMethod, "POST");
    if (!post && !options.httpMethod.empty() && !sameVerb(options.httpMethod, "GET")) {
        report(options, TransferEnd::Unusable, "unknown verb");
        return {};
    }
    if (options.stop.stop_requested()) {
        report(options, TransferEnd::Stopped);
        return {};
    }
    const AddressParts parts = splitAddress(address);
    if (!isHostName(parts.host)) {
        // No such machine: an answer without a body, as for a name that does not resolve.
        writeReceived(options, {});
        report(options, TransferEnd::CannotConnect, "no such host name");
        return {};
    }
    const TransferSettings settings = transferSettings();
    const WebLimits& limits = settings.limits;
    CURLM* const multi = options.connections != nullptr
                             ? options.connections->multiFor(settings.generation)
                             : nullptr;
    const std::string url = clientAddress(parts);
    const ProxyRoute route = proxyRoute(settings, url);
    curl::Easy easy = curl::makeEasy(settings, route, multi != nullptr);
    if (!easy) {
        report(options, TransferEnd::Unusable, "no HTTP client");
        return {};
    }
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Header lines come in lower case over HTTP/2; a caller that reads them matches the
    // HTTP/1.1 spelling ("Set-Cookie:"), so it keeps HTTP/1.1.
    const bool readsHeaders =
        options.receivedCookies != nullptr || options.receivedHeaders != nullptr;
    curl::chooseHttpVersion(h, parts.secure && !readsHeaders, multi != nullptr);
    curl_easy_setopt(h, CURLOPT_USERAGENT, settings.pageUserAgent.c_str());
    if (options.httpMethod != "GET" && options.httpMethod != "POST" &&
        !options.httpMethod.empty()) {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, options.httpMethod.c_str());
    }

    if (!removeSpaces(options.userName).empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, options.userName.c_str());
        if (!removeSpaces(options.password).empty()) {
            curl_easy_setopt(h, CURLOPT_PASSWORD, options.password.c_str());
        }
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }

    const bool ownCookies = !trimSpaces(options.cookies).empty();
    if (!ownCookies || options.storeCookies) {
        curl::useCookieStore(h);
    }
    if (ownCookies) {
        curl_easy_setopt(h, CURLOPT_COOKIE, options.cookies.c_str());
    }

    const bool postBody = post && !options.body.empty();
    curl::HeaderList headers;
    bool listMade = true;
    for (const std::string& line :
         headerLines(fetchHeaderText(options.extraHeaders, address, postBody))) {
        listMade = listMade && headers.add(line);
    }
    // libcurl's own lines that the request must not carry: its Accept default (ours stands
    // in the text, or the caller named it), "Expect: 100-continue" for large bodies, its
    // Proxy-Connection line, and for POST its Content-Type default (ours is in the text when
    // one is due) and, without a body, its "Content-Length: 0".
    listMade = listMade && headers.add("Accept:") && headers.add("Expect:") &&
               headers.add("Proxy-Connection:");
    if (post) {
        listMade = listMade && headers.add("Content-Type:");
        if (!postBody) {
            listMade = listMade && headers.add("Content-Length:");
        }
    }
    if (!listMade) {
        report(options, TransferEnd::Unusable, "out of memory");
        return {};
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (post) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(postBody ? options.body.size() : 0));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, postBody ? options.body.data() : "");
    }

    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.httpFetchTimeout.count()));

    curl::Answer answer(limits.maxBodyBytes);
    answer.attachTo(h);
    const CURLcode result = curl::perform(h, options.stop, options.pumpEvents, multi);
    if (options.outcome != nullptr) {
        *options.outcome = curl::outcomeOf(h, result, route);
    }
    if (curl::endedWithoutAnswer(result)) {
        return {};
    }
    writeReceived(options, answer.headerBlock.size() <= headerBlockLimit
                               ? std::string_view(answer.headerBlock)
                               : std::string_view());
    return std::move(answer.body);
}

}  // namespace quill
