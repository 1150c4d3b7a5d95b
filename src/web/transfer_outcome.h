#pragma once
// How an HTTP transfer ended, for the reason a failed item or picture gives and for the
// choice whether it is worth trying again.

#include <string>
#include <string_view>

namespace quill {

enum class TransferEnd {
    Answered,       // an answer came, whatever its status
    TimedOut,       // the time-out passed first
    CannotConnect,  // the name did not resolve, or the connection was refused or unreachable
    Broken,         // the connection broke off before the whole answer was in
    Stopped,        // the run was stopped
    TooLarge,       // the body went beyond the size limit
    Unusable,       // an address the client cannot take, or the client failing in itself
    // The proxy in between (TransferOutcome::proxy names it):
    ProxyUnreachable,        // its name did not resolve, or it refused or dropped the connection
    ProxyRefusedLogin,       // it asked for a user name and password, or refused the ones given
    ProxyCannotReachTarget,  // it took the request but could not reach the address
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::Answered;
    long httpStatus = 0;  // of the last answer, 0 when none came
    std::string detail;   // the client's own words for a failed transfer (ASCII)
    std::string proxy{};  // the proxy the transfer went through, without password; empty: none
    // The address that gave the last answer, after any redirects; empty when none came.
    std::string finalAddress{};
    // The secure connection could not be set up (a certificate refused, no common cipher).
    bool secureChannelFailed{};

    bool answered() const { return end == TransferEnd::Answered; }
    // A fault that may be gone a moment later: worth another try. A proxy's refusal counts
    // as a connection failure, whatever it was.
    bool transient() const {
        return end == TransferEnd::TimedOut || end == TransferEnd::CannotConnect ||
               end == TransferEnd::Broken || viaProxyFailure() ||
               (answered() && httpStatus >= 500 && httpStatus < 600);
    }
    bool viaProxyFailure() const {
        return end == TransferEnd::ProxyUnreachable || end == TransferEnd::ProxyRefusedLogin ||
               end == TransferEnd::ProxyCannotReachTarget;
    }
};

// Why a transfer brought no usable answer, in the log's words (GBK): "超时，没有答复",
// "无法连接（…）", "连接中断（…）", "答复HTTP状态 N", "答复太大，已放弃", "地址无法使用（…）".
// detail: the client's words, or for an answer the HTTP status as written.
// A proxy's failure names the proxy ("代理服务器无法连接：…").
std::string transferReason(TransferEnd end, std::string_view detail);
// The detail transferReason takes for the outcome: the status of an answer (with the HTTP
// proxy that forwarded it, for an error status to a plain request), the proxy (and the
// client's words) for a proxy's failure, else the client's words.
std::string transferReasonDetail(const TransferOutcome& outcome);
std::string transferReason(const TransferOutcome& outcome);

}  // namespace quill
