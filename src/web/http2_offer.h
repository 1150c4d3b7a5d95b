#pragma once
// Whether a secure transfer on a kept connection offers HTTP/2 in its TLS handshake. Off in the
// program: measured through a TLS front (real_network_bench, README's performance table),
// HTTP/2 was not faster than HTTP/1.1 on kept connections, so https keeps HTTP/1.1. Tests and
// the benchmark turn it on to check and measure the HTTP/2 path.

namespace quill {

bool http2Offered();

// Makes every transfer created while it lives offer HTTP/2 (or not). Tests and benchmarks only.
class ScopedHttp2Offer {
  public:
    explicit ScopedHttp2Offer(bool offered);
    ~ScopedHttp2Offer();
    ScopedHttp2Offer(const ScopedHttp2Offer&) = delete;
    ScopedHttp2Offer& operator=(const ScopedHttp2Offer&) = delete;

  private:
    bool previous_;
};

}  // namespace quill
