#pragma once
// Why no keys came from the vendor server, from how its transfer ended, so that a proxy that
// refused or answered for the server is named as the cause, not the server or the keys.

#include <optional>
#include <string>

#include "web/transfer_outcome.h"

namespace quill {

// The cause in a few words (GBK): the proxy's failure and how ("代理服务器要求登录或密码不对：…",
// "代理服务器答复HTTP状态 502（…）"), an error status, an answer without any keys, a time-out.
// Empty when the transfer tells nothing more than that nothing came (a stop).
// nothingRead: no list came (an empty answer, or none); else what came held no keys.
std::string serverCredentialCause(const TransferOutcome& transfer, bool nothingRead);

// The command line's line under "no credentials" (the window's is noCredentialsText):
// "（读取：WHERE：CAUSE）", and the proxy asked when the server said nothing itself.
// proxyShown: the proxy the server's transfer took, as shown; empty for none.
std::string noCredentialsLine(const std::string& source, bool nothingRead, int incompleteKeys,
                              const std::optional<TransferOutcome>& transfer,
                              const std::string& proxyShown);

}  // namespace quill
