#include "web/url_read_queue.h"

#include <algorithm>
#include <cstdint>

#include "web/transfer_settings.h"

namespace quill {
namespace {

// Without activity the wait ends on libcurl's own timers, a stop, a slot of the connection gate
// freed while a download is held back, or after this long.
constexpr int idleSliceMs = 1000;

}  // namespace

UrlReadQueue::UrlReadQueue(ConnectionCache& connections, int atOnce, std::stop_token stop,
                           UrlReadStart start)
    : connections_(connections),
      atOnce_(std::max(1, atOnce)),
      stop_(std::move(stop)),
      start_(std::move(start)) {
    // Connections kept under an earlier proxy go before the first download; one made during
    // the queue's life still carries its own proxy, which libcurl matches connections by.
    connections_.multiFor(transferSettings().generation);
}

UrlReadQueue::~UrlReadQueue() {
    cancelRunning({TransferEnd::Stopped, 0, {}, {}});
}

void UrlReadQueue::add(std::string address) {
    entries_.push_back(Entry{std::move(address), State::Queued, nullptr, {}, {}});
}

void UrlReadQueue::start(std::size_t index) {
    Entry& entry = entries_[index];
    const TransferSettings settings = transferSettings();
    entry.transfer = UrlReadTransfer::make(entry.address, true, settings, entry.outcome);
    CURLM* multi = connections_.multi();
    if (!entry.transfer || multi == nullptr) {
        entry.transfer.reset();
        entry.state = State::Done;
        ++finished_;
        return;
    }
    CURL* easy = entry.transfer->easy();
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle's private pointer carries its index
    curl_easy_setopt(easy, CURLOPT_PRIVATE,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)));
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        entry.bytes = entry.transfer->finish(CURLE_FAILED_INIT, entry.outcome);
        entry.transfer.reset();
        entry.state = State::Done;
        ++finished_;
        return;
    }
    entry.state = State::Running;
    ++running_;
}

void UrlReadQueue::fill() {
    while (nextQueued_ < entries_.size() && entries_[nextQueued_].state != State::Queued) {
        ++nextQueued_;
    }
    for (std::size_t i = nextQueued_; i < entries_.size(); ++i) {
        if (running_ >= atOnce_ || running_ + finished_ >= 2 * atOnce_) {
            return;
        }
        if (entries_[i].state != State::Queued) {
            continue;
        }
        if (!start_.open()) {
            return;
        }
        start(i);
    }
}

void UrlReadQueue::collectFinished() {
    CURLM* multi = connections_.multi();
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        void* index = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &index);
        Entry& entry = entries_[static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(index))];
        curl_multi_remove_handle(multi, easy);
        GatedOpening& opening = entry.transfer->opening();
        if (opening.heldBack(result)) {
            // Not a failure: it has not started. It runs again once the gate has a slot.
            opening.release();
            entry.state = State::Held;
            if (held_++ == 0) {
                slotWaiter_.emplace(opening.gate(), [multi] { curl_multi_wakeup(multi); });
            }
            continue;
        }
        entry.bytes = entry.transfer->finish(result, entry.outcome);
        entry.transfer.reset();
        entry.state = State::Done;
        --running_;
        ++finished_;
    }
}

int UrlReadQueue::resumeHeld(int cap) {
    int wait = cap;
    CURLM* multi = connections_.multi();
    for (std::size_t i = 0; held_ > 0 && i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.state != State::Held) {
            continue;
        }
        GatedOpening& opening = entry.transfer->opening();
        if (const int left = ConnectionGate::millisecondsUntil(opening.retryAt(), cap); left > 0) {
            wait = std::min(wait, left);
            continue;
        }
        opening.again();
        --held_;
        entry.state = State::Running;
        if (curl_multi_add_handle(multi, entry.transfer->easy()) != CURLM_OK) {
            entry.bytes = entry.transfer->finish(CURLE_FAILED_INIT, entry.outcome);
            entry.transfer.reset();
            entry.state = State::Done;
            --running_;
            ++finished_;
        }
    }
    if (held_ == 0) {
        slotWaiter_.reset();
    }
    return wait;
}

void UrlReadQueue::cancelRunning(const TransferOutcome& outcome) {
    CURLM* multi = connections_.multi();
    for (Entry& entry : entries_) {
        if (entry.state == State::Held) {
            --held_;
        } else if (entry.state != State::Running) {
            continue;
        }
        // A held download is out of the multi handle already; removing it again does nothing.
        curl_multi_remove_handle(multi, entry.transfer->easy());
        entry.transfer.reset();
        entry.outcome = outcome;
        entry.state = State::Done;
        --running_;
        ++finished_;
    }
    slotWaiter_.reset();
}

std::optional<std::string> UrlReadQueue::take(std::string_view address, TransferOutcome& outcome) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.state != State::Taken && entry.address == address;
    });
    if (found == entries_.end()) {
        return std::nullopt;
    }
    Entry& entry = *found;
    const std::size_t index = static_cast<std::size_t>(found - entries_.begin());
    CURLM* multi = connections_.multi();
    const auto stopped = [&] {
        cancelRunning({TransferEnd::Stopped, 0, {}, {}});
        if (entry.state == State::Done) {
            --finished_;
        }
        entry.state = State::Taken;
        entry.bytes.clear();
        outcome = TransferOutcome{TransferEnd::Stopped, 0, {}, {}};
        return std::string();
    };
    // Wakes the wait below from the thread that requests the stop.
    std::stop_callback wake(stop_, [multi] {
        if (multi != nullptr) {
            curl_multi_wakeup(multi);
        }
    });
    for (;;) {
        if (stop_.stop_requested()) {
            return stopped();
        }
        if (entry.state == State::Done) {
            entry.state = State::Taken;
            --finished_;
            outcome = std::move(entry.outcome);
            return std::move(entry.bytes);
        }
        if (entry.state == State::Queued && running_ < atOnce_) {
            // The one being waited for goes first, whatever the queue's order.
            if (start_.open()) {
                start(index);
                continue;
            }
            if (running_ == 0) {
                if (!start_.waitOpen()) {
                    return stopped();
                }
                continue;
            }
        }
        fill();
        int stillRunning = 0;
        if (curl_multi_perform(multi, &stillRunning) != CURLM_OK) {
            cancelRunning({TransferEnd::Unusable, 0, "the client failed", {}});
        }
        collectFinished();
        // A finished download's place goes to the next before the wait: a download added only
        // after it would wait for some other transfer's activity, or the whole slice.
        fill();
        const int waitMs = resumeHeld(idleSliceMs);
        if (entry.state != State::Done && running_ > 0) {
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
    }
}

}  // namespace quill
