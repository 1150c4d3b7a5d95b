#include "web/connection_cache.h"

#include "web/curl_session.h"

namespace quill {
namespace {

// Idle connections kept: a picture host's parallel downloads, the gateway and a spare.
constexpr long maxKeptConnections = 16;

}  // namespace

ConnectionCache::ConnectionCache() : generation_(transferSettings().generation) {
    open();
}

ConnectionCache::~ConnectionCache() = default;

void ConnectionCache::open() {
    multi_.reset();
    if (!curl::ready()) {
        return;
    }
    multi_.reset(curl_multi_init());
    if (multi_) {
        curl_multi_setopt(multi_.get(), CURLMOPT_MAXCONNECTS, maxKeptConnections);
        // Transfers to a host that chose HTTP/2 share its one connection.
        curl_multi_setopt(multi_.get(), CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    }
}

CURLM* ConnectionCache::multiFor(std::uint64_t generation) {
    if (generation != generation_) {
        generation_ = generation;
        open();
    }
    return multi_.get();
}

}  // namespace quill
