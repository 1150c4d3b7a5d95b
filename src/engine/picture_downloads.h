#pragma once
// An item's picture downloads. Addresses are queued as soon as a step knows them and run
// several at once on the worker's connections; the steps then take them one by one in their
// own order, so that files, names and log lines come out as they did one after another.

#include <optional>
#include <string>

#include "engine/run_gate.h"
#include "web/connection_cache.h"
#include "web/url_read_queue.h"

namespace quill {

// How a run uses the network. Benchmarks turn both off to show what they gain.
struct NetworkUse {
    bool keepConnections = true;  // each worker keeps its connections between requests
    int picturesAtOnce = 6;       // an item's downloads running at a time, per worker
};

class PictureDownloads {
  public:
    // Without connections every download is urlRead's own, one after another.
    PictureDownloads(RunGate& gate, ConnectionCache* connections, int atOnce);

    // Queues a download that a step will ask for; nothing when downloads are not queued.
    void expect(const std::string& address);

    // The picture's bytes (empty when the download failed), how it went in outcome: the
    // queued download of that address when there is one, else one made now. Pause holds
    // downloads that have not started; stop ends all of them.
    std::string read(const std::string& address, TransferOutcome& outcome);

  private:
    RunGate& gate_;
    ConnectionCache* connections_;
    std::optional<UrlReadQueue> queue_;
};

}  // namespace quill
