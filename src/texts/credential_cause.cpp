/*
 * Turns the way a transfer ended into a short GBK phrase for why no keys came, and wraps that
 * phrase into one line for the console. The tests run from the outside in: proxy failure, kind of
 * end, HTTP status, then content. An empty phrase means that the transfer explains nothing, and
 * the caller falls back to wording of its own.
 */
#include "texts/credential_cause.h"

#include "common/gbk_literal.h"

namespace quill {
namespace {

// An HTTP proxy forwards a plain request and answers it itself when it cannot; through a
// tunnel the answer is the server's.
bool httpProxyAnswers(const TransferOutcome& transfer) {
    // The colon in "http:" is what keeps "https:" addresses out.
    return !transfer.proxy.empty() && !transfer.proxy.starts_with("socks") &&
           transfer.finalAddress.starts_with("http:");
}

std::string through(const TransferOutcome& transfer) {
    return transfer.proxy.empty() ? std::string()
                                  : "（经代理服务器 "_gbk + transfer.proxy + "）"_gbk;
}

}  // namespace

std::string serverCredentialCause(const TransferOutcome& transfer, bool nothingRead) {
    // Asked before the kind of end, or a proxy's failure could come out below as the server being
    // unreachable.
    if (transfer.viaProxyFailure()) {
        return transferReason(transfer);
    }
    switch (transfer.end) {
        case TransferEnd::Answered:
            break;
        case TransferEnd::TimedOut:
            return "预定信息服务器30秒内没有答复完"_gbk + through(transfer);
        case TransferEnd::CannotConnect:
            return "无法连接预定信息服务器（"_gbk + transfer.detail + "）"_gbk + through(transfer);
        case TransferEnd::Broken:
        case TransferEnd::TooLarge:
            return "预定信息服务器"_gbk + transferReason(transfer.end, transfer.detail) +
                   through(transfer);
        case TransferEnd::Stopped:
        case TransferEnd::Unusable:
        default:
            return {};
    }
    // With an HTTP proxy, a 502 for an http: address is put down to the proxy; for an https:
    // address it is the server's, with the proxy added in brackets.
    if (transfer.httpStatus >= 400) {
        const std::string status = std::to_string(transfer.httpStatus);
        return httpProxyAnswers(transfer)
                   ? "代理服务器答复HTTP状态 "_gbk + status + "（"_gbk + transfer.proxy + "）"_gbk
                   : "服务器答复HTTP状态 "_gbk + status + through(transfer);
    }
    if (transfer.httpStatus == 0) {
        return {};
    }
    if (nothingRead) {
        return "服务器答复了，但答复是空的，其中没有任何App参数"_gbk + through(transfer);
    }
    if (httpProxyAnswers(transfer)) {
        return "经代理服务器 "_gbk + transfer.proxy +
               " 得到的答复不是App参数列表（可能是代理服务器自己的网页）"_gbk;
    }
    return {};
}

std::string noCredentialsLine(const std::string& source, bool nothingRead, int incompleteKeys,
                              const std::optional<TransferOutcome>& transfer,
                              const std::string& proxyShown) {
    const bool server = source.starts_with("http");
    // Incomplete keys prove that a list did arrive, so the transfer is then not consulted.
    const std::string told = transfer && incompleteKeys == 0
                                 ? serverCredentialCause(*transfer, nothingRead)
                                 : std::string();
    const std::string cause = !told.empty()  ? "："_gbk + told
                              : !nothingRead ? "：其中没有完整的App参数"_gbk
                              : server ? "：服务器没有答复，或30秒内没有答复完"_gbk
                                       : "：文件不存在或为空"_gbk;
    // Hides the function through() for the rest of this body. It stays empty when told has text,
    // as the time-out, connection and status causes already name the proxy.
    std::string through;
    if (server && told.empty() && !proxyShown.empty()) {
        through = "，经代理服务器 "_gbk + proxyShown + "（它可能要求登录或密码不对）"_gbk;
    }
    return "（读取："_gbk + source + cause + through + "）"_gbk;
}

}  // namespace quill
