#pragma once
// HttpFetch: one HTTP request, the answer's body as bytes.
//
// Blocking on the calling thread, at most the time-out. Any thread may call it; calls share
// nothing but the process-wide cookie store (web/cookie_store.h). The proxy, the default
// time-out and the user agent come from the transfer settings (web/transfer_settings.h).

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "web/transfer_outcome.h"

namespace quill {

class ConnectionCache;

struct HttpFetchOptions {
    // "GET" or "POST", letter case ignored; empty means GET. Any other verb fails the call.
    // The verb goes out as written.
    std::string httpMethod;
    // Sent only with POST.
    std::string body;
    // Sent as the Cookie line when it is not blank. Without storeCookies it also switches
    // the cookie store off for this call: no stored cookie goes out, none is kept.
    std::string cookies;
    // When given: the name=value pairs the answer sets, "; " between them.
    std::string* receivedCookies = nullptr;
    // Called on the calling thread every few milliseconds while the call waits.
    std::function<void()> pumpEvents;
    // Further header lines, each ending in CR LF. A default line whose "Name: " they already
    // hold is left out (ASCII case ignored).
    std::string extraHeaders;
    // Credentials offered when the server asks for them (Basic or Digest); blank means none.
    std::string userName;
    std::string password;
    // When given: the answer's status line and header lines, each ending in CR LF; empty
    // when the block is longer than 2048 bytes (no cookie is taken from it then either).
    std::string* receivedHeaders = nullptr;
    // Keeps the cookie store on even when cookies is given.
    bool storeCookies = false;
    // A stop request ends the call at once with empty bytes.
    std::stop_token stop;
    // When given: how the call ended, also when it never went out.
    TransferOutcome* outcome = nullptr;
    // When given (used by this thread alone): the connection is taken from it when one to the
    // host is open, and left there afterwards; the request is the same.
    ConnectionCache* connections = nullptr;
};

// The answer's body, whatever the HTTP status; a transfer that breaks off or a refused
// connection gives what arrived (often nothing), and the out-arguments are written.
// Empty bytes, with the out-arguments untouched, after the time-out, a stop, a body beyond
// webLimits().maxBodyBytes, an unknown verb or an address the client cannot take.
std::string httpFetch(std::string_view address, const HttpFetchOptions& options = {});

}  // namespace quill
