#include "web/proxy_probe.h"

#include "common/gbk_literal.h"
#include "web/address_parts.h"
#include "web/curl_session.h"

namespace quill {
namespace {

// Long enough for a proxy across a slow link, short enough that the seller is not kept waiting.
constexpr long probeConnectMs = 5000;

}  // namespace

std::optional<TransferOutcome> proxyDown(std::string_view address, std::stop_token stop) {
    TransferSettings settings = transferSettings();
    const ProxyRoute route = proxyRoute(settings, encodeForClient(address));
    if (route.direct()) {
        return std::nullopt;
    }
    // A connection to the proxy's own host and port, whatever it speaks.
    const std::size_t mark = route.address.find("://");
    const std::string hostPort =
        mark == std::string::npos ? route.address : route.address.substr(mark + 3);
    const AddressParts parts = splitAddress("http://" + hostPort);
    settings.proxy = {};
    curl::Easy easy = curl::makeEasy(settings, ProxyRoute{});
    if (!easy) {
        return std::nullopt;  // no client: the transfers themselves will say so
    }
    CURL* h = easy.get();
    const std::string target = "http://" + parts.host + ":" + std::to_string(parts.port) + "/";
    curl_easy_setopt(h, CURLOPT_URL, target.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, probeConnectMs);
    const CURLcode result = curl::perform(h, stop, {});
    if (result == CURLE_OK || result == CURLE_ABORTED_BY_CALLBACK) {
        return std::nullopt;
    }
    return TransferOutcome{TransferEnd::ProxyUnreachable, 0, curl_easy_strerror(result),
                           route.shown};
}

Problem proxyUnreachable(const TransferOutcome& down) {
    return Problem{ProblemCode::ProxyUnreachable, down.proxy + "（"_gbk + down.detail + "）"_gbk};
}

}  // namespace quill
