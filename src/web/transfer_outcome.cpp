#include "web/curl_session.h"

#include "common/gbk_literal.h"

namespace quill::curl {
namespace {

TransferEnd endOf(CURLcode result) {
    switch (result) {
        case CURLE_OK:
            return TransferEnd::Answered;
        case CURLE_OPERATION_TIMEDOUT:
            return TransferEnd::TimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return TransferEnd::CannotConnect;
        case CURLE_ABORTED_BY_CALLBACK:
            return TransferEnd::Stopped;
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_WRITE_ERROR:
            return TransferEnd::TooLarge;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_OUT_OF_MEMORY:
        case CURLE_FAILED_INIT:
        case CURLE_BAD_FUNCTION_ARGUMENT:
            return TransferEnd::Unusable;
        default:
            return TransferEnd::Broken;
    }
}

// A SOCKS proxy's refusal (CURLE_PROXY), by the detail libcurl keeps of it.
TransferEnd socksEnd(long detail) {
    switch (detail) {
        case CURLPX_NO_AUTH:
        case CURLPX_USER_REJECTED:
        case CURLPX_RECV_AUTH:
        case CURLPX_SEND_AUTH:
        case CURLPX_LONG_USER:
        case CURLPX_LONG_PASSWD:
            return TransferEnd::ProxyRefusedLogin;
        case CURLPX_REPLY_CONNECTION_REFUSED:
        case CURLPX_REPLY_HOST_UNREACHABLE:
        case CURLPX_REPLY_NETWORK_UNREACHABLE:
        case CURLPX_REPLY_TTL_EXPIRED:
        case CURLPX_REPLY_GENERAL_SERVER_FAILURE:
        case CURLPX_REPLY_NOT_ALLOWED:
        case CURLPX_RESOLVE_HOST:
            return TransferEnd::ProxyCannotReachTarget;
        default:
            return TransferEnd::ProxyUnreachable;
    }
}

// Whether the proxy itself ended the transfer, and how.
TransferEnd proxyEnd(CURL* easy, CURLcode result, const ProxyRoute& route, long status) {
    long connectCode = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    // Some proxies (tinyproxy) refuse wrong credentials with 401 instead of 407.
    if (connectCode == 407 || connectCode == 401) {
        return TransferEnd::ProxyRefusedLogin;
    }
    if (connectCode >= 300) {
        return TransferEnd::ProxyCannotReachTarget;
    }
    switch (result) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return TransferEnd::ProxyUnreachable;
        case CURLE_PROXY: {
            long detail = CURLPX_OK;
            curl_easy_getinfo(easy, CURLINFO_PROXY_ERROR, &detail);
            return socksEnd(detail);
        }
        case CURLE_OK:
            // An HTTP proxy forwarding a plain request answers its own refusal in place of the
            // server's answer; no server sends 407 to a client that did not ask it as a proxy.
            // A 401 to a request that offered the proxy credentials is taken as the proxy's
            // too: the marketplace's pages and pictures never ask for a login that way.
            if (!route.socks() &&
                (status == 407 ||
                 (status == 401 &&
                  (!route.userName.empty() || route.address.find('@') != std::string::npos)))) {
                return TransferEnd::ProxyRefusedLogin;
            }
            return TransferEnd::Answered;
        default:
            return endOf(result);
    }
}

bool secureChannelFailure(CURLcode result) {
    switch (result) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

}  // namespace

TransferOutcome outcomeOf(CURL* easy, CURLcode result, const ProxyRoute& route) {
    TransferOutcome outcome;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.httpStatus);
    outcome.end =
        route.direct() ? endOf(result) : proxyEnd(easy, result, route, outcome.httpStatus);
    if (result != CURLE_OK) {
        outcome.detail = curl_easy_strerror(result);
    }
    outcome.secureChannelFailed = secureChannelFailure(result);
    const char* last = nullptr;
    if (outcome.httpStatus != 0 &&
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &last) == CURLE_OK && last != nullptr) {
        outcome.finalAddress = last;
    }
    outcome.proxy = route.shown;
    return outcome;
}

}  // namespace quill::curl

namespace quill {

std::string transferReason(TransferEnd end, std::string_view detail) {
    const std::string d(detail);
    switch (end) {
        case TransferEnd::Answered:
            return "答复HTTP状态 "_gbk + d;
        case TransferEnd::TimedOut:
            return "超时，没有答复"_gbk;
        case TransferEnd::CannotConnect:
            return "无法连接（"_gbk + d + "）"_gbk;
        case TransferEnd::Broken:
            return "连接中断（"_gbk + d + "）"_gbk;
        case TransferEnd::TooLarge:
            return "答复太大，已放弃"_gbk;
        case TransferEnd::ProxyUnreachable:
            return "代理服务器无法连接："_gbk + d;
        case TransferEnd::ProxyRefusedLogin:
            return "代理服务器要求登录或密码不对："_gbk + d;
        case TransferEnd::ProxyCannotReachTarget:
            return "代理服务器连不上这个地址："_gbk + d;
        case TransferEnd::Stopped:
        case TransferEnd::Unusable:
            break;
    }
    return "地址无法使用（"_gbk + d + "）"_gbk;
}

std::string transferReasonDetail(const TransferOutcome& outcome) {
    switch (outcome.end) {
        case TransferEnd::Answered:
            // An HTTP proxy that forwards a plain request answers a target it cannot reach with
            // an error status of its own, which reads like the target's: name it either way.
            if (outcome.httpStatus >= 500 && !outcome.proxy.empty() &&
                !outcome.proxy.starts_with("socks") && outcome.finalAddress.starts_with("http:")) {
                return std::to_string(outcome.httpStatus) + "（经代理服务器 "_gbk + outcome.proxy +
                       "）"_gbk;
            }
            return std::to_string(outcome.httpStatus);
        case TransferEnd::ProxyRefusedLogin:
            return outcome.proxy;
        case TransferEnd::ProxyUnreachable:
        case TransferEnd::ProxyCannotReachTarget:
            return outcome.detail.empty() ? outcome.proxy
                                          : outcome.proxy + "（"_gbk + outcome.detail + "）"_gbk;
        default:
            return outcome.detail;
    }
}

std::string transferReason(const TransferOutcome& outcome) {
    return transferReason(outcome.end, transferReasonDetail(outcome));
}

}  // namespace quill
