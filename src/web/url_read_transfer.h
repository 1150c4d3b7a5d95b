#pragma once
// One picture download as libcurl sees it: the easy handle set up the way urlRead sends its
// request, and the answer it collects. urlRead runs one at a time; UrlReadQueue several at once.

#include <memory>
#include <string>
#include <string_view>

#include "web/curl_session.h"
#include "web/gated_opening.h"
#include "web/transfer_outcome.h"

namespace quill {

class UrlReadTransfer {
  public:
    // Null, with why in failed, when the client cannot take the transfer. keepConnection: the
    // connection stays open for the next transfer on the same ConnectionCache, which needs
    // HTTP/1.1 or HTTP/2 (an HTTP/1.0 request asks the server to close).
    // The proxy and the limits are those of settings.
    static std::unique_ptr<UrlReadTransfer> make(std::string_view address, bool keepConnection,
                                                 const TransferSettings& settings,
                                                 TransferOutcome& failed);

    CURL* easy() const { return easy_.get(); }
    // Its new connections' slots when it runs on a multi handle of its owner's (curl::perform
    // uses one of its own).
    GatedOpening& opening() { return opening_; }

    // What urlRead gives once libcurl ended the transfer with result: the body, or empty bytes
    // for a failed transfer or an error status. outcome says how it went.
    std::string finish(CURLcode result, TransferOutcome& outcome);

  private:
    UrlReadTransfer(curl::Easy easy, ProxyRoute route, std::size_t maxBodyBytes)
        : easy_(std::move(easy)), route_(std::move(route)), answer_(maxBodyBytes) {}

    curl::Easy easy_;
    ProxyRoute route_;
    curl::HeaderList headers_;
    curl::Answer answer_;
    GatedOpening opening_;
};

}  // namespace quill
