/*
 * Runs one item's fetch on a separate thread and hands its answer over by joining that thread.
 * Calls go in pairs: start() resets members without a lock, so the previous call must have been
 * taken first, and take() needs a started thread to join.
 */
#include "engine/call_ahead.h"

#include <utility>

#include "engine/item_fetch.h"

namespace quill {

CallAhead::CallAhead(RunGate& gate, ActivityLog& log, bool keepConnections) : lines_(gate, log) {
    if (keepConnections) {
        connections_.emplace();
    }
}

void CallAhead::start(const ItemContext& worker, int row, std::string itemId, CredentialPool& pool,
                      std::chrono::milliseconds busyWait) {
    item_ = row;
    failure_.reset();
    lines_.reset();
    const ItemContext ctx{
        .worker = worker.worker,
        .row = row,
        .total = worker.total,
        .gate = worker.gate,
        .log = worker.log,
        .options = worker.options,
        .endpoints = worker.endpoints,
        .pictureFolder = worker.pictureFolder,
        .xml = xml_,
        .pictureMatcher = pictureMatcher_,
        .characterMatcher = characterMatcher_,
        .retryWaits = worker.retryWaits,
        .notices = worker.notices,
        .references = worker.references,
        .connections = connections_ ? &*connections_ : nullptr,
        .heldLines = &lines_,
    };
    // The item id moves into the thread, but the pool is only referenced and must outlive the
    // call.
    thread_ = std::jthread([this, ctx, &pool, id = std::move(itemId), busyWait] {
        failure_ = fetchItem(ctx, pool, id, busyWait);
    });
}

std::optional<ItemFailure> CallAhead::take(XmlDocument& xml) {
    lines_.release();  // a long wait for the call limit shows while it lasts
    thread_.join();
    item_ = 0;
    // Swapping hands over the answer without copying; the worker's old document stays here for the
    // next call.
    std::swap(xml, xml_);
    return std::move(failure_);
}

}  // namespace quill
