#pragma once
// Whether the proxy a request would take answers at all, before a run or an intake sends
// hundreds of requests through it: one connection to the proxy, nothing sent.

#include <optional>
#include <stop_token>
#include <string_view>

#include "common/problem.h"
#include "web/transfer_outcome.h"

namespace quill {

// The proxy the transfer settings give a request to address: nothing when there is none or it
// takes a connection within a few seconds; else how it failed (TransferEnd::ProxyUnreachable,
// its proxy shown without password).
std::optional<TransferOutcome> proxyDown(std::string_view address, std::stop_token stop = {});

// The problem a proxy that proxyDown found down makes for a run or an intake (ProxyUnreachable:
// the proxy shown without password and how it failed).
Problem proxyUnreachable(const TransferOutcome& down);

}  // namespace quill
