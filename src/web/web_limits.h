#pragma once
// Time-outs and size limits of the HTTP routines. They are part of the transfer settings
// (web/transfer_settings.h), kept apart so that tests can shorten them.

#include <chrono>
#include <cstddef>

namespace quill {

struct WebLimits {
    // HttpFetch: the whole call, connect to last body byte.
    std::chrono::milliseconds httpFetchTimeout{90'000};
    // ScriptedHttpFetch: each phase (connect, then every
    // stretch of the exchange without a byte moving).
    std::chrono::milliseconds scriptedPhaseTimeout{15'000};
    // ScriptedHttpFetch asked for a whole-call limit: a server that drips a byte now and then
    // must not hold start-up for ever.
    std::chrono::milliseconds scriptedWholeTimeout{30'000};
    // UrlRead: a dead picture server must not hold a worker for ever.
    std::chrono::milliseconds urlReadConnectTimeout{30'000};
    std::chrono::milliseconds urlReadTimeout{120'000};
    // An answer body larger than this fails the call (empty bytes) instead of filling memory.
    std::size_t maxBodyBytes = std::size_t{64} << 20;
};

// The limits in force (transferSettings().limits). Safe from any thread.
WebLimits webLimits();

class TransferSettingsHolder;

// Puts other limits in place, in the holder in force (web/transfer_settings.h), for the
// lifetime of this object. Tests only.
class ScopedWebLimits {
  public:
    explicit ScopedWebLimits(const WebLimits& limits);
    ~ScopedWebLimits();
    ScopedWebLimits(const ScopedWebLimits&) = delete;
    ScopedWebLimits& operator=(const ScopedWebLimits&) = delete;

  private:
    TransferSettingsHolder& holder_;
    WebLimits previous_;
};

}  // namespace quill
