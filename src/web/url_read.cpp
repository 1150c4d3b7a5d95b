/*
 * Sets up a picture's GET on a curl handle, runs it and turns the result into the body or empty
 * bytes. urlRead copies the settings once and uses that copy both to pick the kept connections and
 * to build the transfer, so a proxy change in between cannot split the two.
 */
#include "web/url_read.h"

#include "web/address_parts.h"
#include "web/connection_cache.h"
#include "web/transfer_settings.h"
#include "web/url_read_transfer.h"

namespace quill {

std::unique_ptr<UrlReadTransfer> UrlReadTransfer::make(std::string_view address,
                                                       bool keepConnection,
                                                       const TransferSettings& settings,
                                                       TransferOutcome& failed) {
    // Set before anything can fail, so an early null return already carries a reason; after a
    // success it stays until finish overwrites it.
    failed = TransferOutcome{TransferEnd::Unusable, 0, "no HTTP client", {}};
    const WebLimits& limits = settings.limits;
    const std::string url = encodeForClient(address);
    ProxyRoute route = proxyRoute(settings, url);
    curl::Easy easy = curl::makeEasy(settings, route, keepConnection);
    if (!easy) {
        return nullptr;
    }
    std::unique_ptr<UrlReadTransfer> transfer(
        new UrlReadTransfer(std::move(easy), std::move(route), limits.maxBodyBytes));
    CURL* h = transfer->easy();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (keepConnection) {
        curl::chooseHttpVersion(h, splitAddress(url).secure, true);
    } else {
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    }
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    if (!transfer->headers_.add("Accept: */*")) {
        failed.detail = "out of memory";
        return nullptr;
    }
    // libcurl keeps only the pointer to this list, so the list lives in the transfer beside the
    // handle; the URL string is copied and may be a local.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, transfer->headers_.get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.urlReadConnectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.urlReadTimeout.count()));
    transfer->answer_.attachTo(h);
    transfer->opening_.attachTo(h);
    return transfer;
}

// The outcome is filled in before the status check, so a caller can tell a failure from an empty
// body: status 399 still returns the body, 400 returns nothing.
std::string UrlReadTransfer::finish(CURLcode result, TransferOutcome& outcome) {
    outcome = curl::outcomeOf(easy_.get(), result, route_);
    // An error page is not the picture: stored, it would be a broken file referenced as one.
    if (!outcome.answered() || outcome.httpStatus >= 400) {
        return {};
    }
    return std::move(answer_.body);
}

std::string urlRead(std::string_view address, std::stop_token stop, TransferOutcome* outcome,
                    ConnectionCache* connections) {
    TransferOutcome unused;
    TransferOutcome& ended = outcome != nullptr ? *outcome : unused;
    // A stop requested before the start returns with this outcome, and no handle is made.
    ended = TransferOutcome{TransferEnd::Stopped, 0, {}, {}};
    if (stop.stop_requested()) {
        return {};
    }
    const TransferSettings settings = transferSettings();
    CURLM* const multi =
        connections != nullptr ? connections->multiFor(settings.generation) : nullptr;
    // Without a multi handle the connection is not kept, even when the caller passed a cache, and
    // the request goes out as HTTP/1.0.
    std::unique_ptr<UrlReadTransfer> transfer =
        UrlReadTransfer::make(address, multi != nullptr, settings, ended);
    if (!transfer) {
        return {};
    }
    return transfer->finish(curl::perform(transfer->easy(), stop, {}, multi), ended);
}

}  // namespace quill
