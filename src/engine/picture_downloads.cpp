#include "engine/picture_downloads.h"

#include "web/url_read.h"

namespace quill {

PictureDownloads::PictureDownloads(RunGate& gate, ConnectionCache* connections, int atOnce)
    : gate_(gate), connections_(connections) {
    if (connections != nullptr && connections->multi() != nullptr) {
        queue_.emplace(
            *connections, atOnce, gate.stopToken(),
            UrlReadStart{[&gate] { return gate.open(); }, [&gate] { return gate.checkpoint(); }});
    }
}

void PictureDownloads::expect(const std::string& address) {
    if (queue_) {
        queue_->add(address);
    }
}

std::string PictureDownloads::read(const std::string& address, TransferOutcome& outcome) {
    if (!queue_) {
        return urlRead(address, gate_.stopToken(), &outcome, connections_);
    }
    if (std::optional<std::string> bytes = queue_->take(address, outcome)) {
        return std::move(*bytes);
    }
    // Not queued (a retry, or a step that asks for more than it announced): it runs now, on
    // the same connections as the queued ones.
    queue_->add(address);
    return queue_->take(address, outcome).value_or(std::string());
}

}  // namespace quill
