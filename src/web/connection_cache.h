#pragma once
// The open connections one thread keeps between its transfers, so that the next request to a
// host skips the handshake. A run's worker owns one for the run; its connections close when it
// goes (at stop, or when the worker ends).
//
// Used by one thread at a time: the transfers on it run on its owner's thread, several at once
// when they are queued together (web/url_read_queue.h).

#include <curl/curl.h>

#include <cstdint>
#include <memory>

namespace quill {

class ConnectionCache {
  public:
    ConnectionCache();
    ~ConnectionCache();
    ConnectionCache(const ConnectionCache&) = delete;
    ConnectionCache& operator=(const ConnectionCache&) = delete;

    // libcurl's multi handle that holds the connections; null when libcurl is not ready, and
    // transfers then keep none.
    CURLM* multi() const { return multi_.get(); }

    // The multi handle for transfers made under the transfer settings of this generation:
    // the connections kept under another are closed first, so that none made through an
    // earlier proxy (or none) carries a request after the change. Only while no transfer
    // runs on it.
    CURLM* multiFor(std::uint64_t generation);

  private:
    void open();

    struct MultiCleanup {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    std::unique_ptr<CURLM, MultiCleanup> multi_;
    std::uint64_t generation_ = 0;
};

}  // namespace quill
