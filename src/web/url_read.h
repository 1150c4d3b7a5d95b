#pragma once
// UrlRead: the download of every picture.

#include <stop_token>
#include <string>
#include <string_view>

#include "web/transfer_outcome.h"

namespace quill {

class ConnectionCache;

// An HTTP/1.0 GET of address with the single header line "Accept: */*": no user agent, no
// cookies; the proxy of the transfer settings; redirects followed. The whole body, or empty bytes
// when the transfer fails in any way, including an error status (400 and above), the time-outs of
// webLimits() (30 s to connect, 120 s in all), a stop request and a body beyond
// webLimits().maxBodyBytes. Safe to call from several threads at once. outcome, when given, says
// how the transfer ended. With connections (used by this thread alone) the GET is HTTP/1.1 (or
// HTTP/2 where web/http2_offer.h allows it), and its connection is kept there for the next
// transfer; the request carries nothing else.
std::string urlRead(std::string_view address, std::stop_token stop = {},
                    TransferOutcome* outcome = nullptr, ConnectionCache* connections = nullptr);

}  // namespace quill
