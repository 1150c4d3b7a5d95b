#include "web/curl_session.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "web/gated_opening.h"
#include "web/http2_offer.h"
#include "web/trusted_certificates.h"

namespace quill::curl {
namespace {

// While the caller has events to pump, the wait is cut into slices this long.
constexpr int pumpSliceMs = 20;
// Without a pump the wait ends on network activity, libcurl's own timers or a stop.
constexpr int idleSliceMs = 1000;
// Redirects followed before the transfer gives up.
constexpr long maxRedirects = 20;

bool initialise() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return false;
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info == nullptr || info->protocols == nullptr) {
        return false;
    }
    for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol) {
        if (std::strcmp(*protocol, "http") == 0) {
            return true;
        }
    }
    return false;
}

struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

}  // namespace

bool ready() {
    // The global set-up is never undone: workers of an abandoned run may still be
    // transferring when the program ends.
    static const bool initialised = initialise();
    return initialised;
}

Easy makeEasy(const TransferSettings& settings, const ProxyRoute& route, bool keepConnection) {
    if (!ready()) {
        return nullptr;
    }
    Easy easy(curl_easy_init());
    if (!easy) {
        return nullptr;
    }
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    // An empty proxy keeps the environment's settings out, and an empty exception list keeps
    // its no_proxy from overruling the route, which has taken it into account already.
    curl_easy_setopt(h, CURLOPT_PROXY, route.address.c_str());
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    if (!route.direct() && (!route.userName.empty() || !route.password.empty())) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, route.userName.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, route.password.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings.limits.maxBodyBytes));
    // A time-out or stop during name resolution must not wait for the resolver thread;
    // that thread cleans up after itself when it finishes.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    // Without a cache to keep it in, every call has a connection of its own, closed when the
    // call ends.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, keepConnection ? 0L : 1L);
    if (const std::string caFile = trustedCaFile(); !caFile.empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
    }
    return easy;
}

void chooseHttpVersion(CURL* easy, bool secure, bool shareConnection) {
    const bool http2 = secure && http2Offered();
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     static_cast<long>(http2 ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1));
    // HTTP/1.1 never multiplexes, and a wait would only hold its first transfers back.
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, http2 && shareConnection ? 1L : 0L);
}

HeaderList::~HeaderList() {
    curl_slist_free_all(list_);
}

bool HeaderList::add(const std::string& line) {
    curl_slist* grown = curl_slist_append(list_, line.c_str());
    if (grown == nullptr) {
        return false;
    }
    list_ = grown;
    return true;
}

void Answer::attachTo(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Answer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Answer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
}

std::size_t Answer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* answer = static_cast<Answer*>(self);
    const std::size_t length = size * count;
    if (length > answer->maxBodyBytes_ - std::min(answer->maxBodyBytes_, answer->body.size())) {
        return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    answer->body.append(data, length);
    return length;
}

std::size_t Answer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* answer = static_cast<Answer*>(self);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // Every answer (a redirect, "100 Continue", a proxy's reply) starts a new block.
    if (line.starts_with("HTTP/")) {
        answer->headerBlock.clear();
    }
    if (!line.empty()) {
        answer->headerBlock.append(line);
        answer->headerBlock.append("\r\n");
    }
    return length;
}

CURLcode perform(CURL* easy, const std::stop_token& stop, const std::function<void()>& pump,
                 CURLM* given) {
    if (stop.stop_requested()) {
        return CURLE_ABORTED_BY_CALLBACK;
    }
    // One multi handle per thread, reused call after call: making one costs a socket pair and
    // its caches for every request. It keeps no connection between calls (CURLOPT_FORBID_REUSE
    // on easy handles without a cache), so each call still opens and closes its own.
    thread_local std::unique_ptr<CURLM, MultiCleanup> own(curl_multi_init());
    CURLM* const multi = given != nullptr ? given : own.get();
    GatedOpening opening;
    opening.attachTo(easy);
    if (multi == nullptr || curl_multi_add_handle(multi, easy) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_GOT_NOTHING;
    bool added = true;
    {
        // Wakes the wait below from the thread that requests the stop, and while the call is
        // held back, whenever the gate frees a slot.
        std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
        std::optional<ConnectionGate::Waiter> slotWaiter;
        for (;;) {
            if (stop.stop_requested()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            int timeoutMs = pump ? pumpSliceMs : idleSliceMs;
            if (!added) {
                const int untilRetry =
                    ConnectionGate::millisecondsUntil(opening.retryAt(), timeoutMs);
                if (untilRetry == 0) {
                    opening.again();
                    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
                        result = CURLE_FAILED_INIT;
                        break;
                    }
                    added = true;
                    slotWaiter.reset();
                    continue;
                }
                timeoutMs = untilRetry;
            } else {
                int running = 0;
                if (curl_multi_perform(multi, &running) != CURLM_OK) {
                    result = CURLE_FAILED_INIT;
                    break;
                }
                bool done = false;
                int queued = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                        result = message->data.result;
                        done = true;
                    }
                }
                if (done && opening.heldBack(result)) {
                    // Not a failure: the connection may not be opened yet. It runs again
                    // from the start once the gate has a slot.
                    curl_multi_remove_handle(multi, easy);
                    opening.release();
                    added = false;
                    slotWaiter.emplace(opening.gate(), [multi] { curl_multi_wakeup(multi); });
                    continue;
                }
                if (done || running == 0) {
                    break;
                }
            }
            if (pump) {
                pump();
            }
            if (curl_multi_poll(multi, nullptr, 0, timeoutMs, nullptr) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
        }
    }
    if (added) {
        curl_multi_remove_handle(multi, easy);
    }
    // The handle outlives this call's opening.
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, nullptr);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, nullptr);
    return result;
}

bool endedWithoutAnswer(CURLcode result) {
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_ABORTED_BY_CALLBACK:
        case CURLE_WRITE_ERROR:
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_URL_MALFORMAT:
        case CURLE_OUT_OF_MEMORY:
        case CURLE_FAILED_INIT:
        case CURLE_BAD_FUNCTION_ARGUMENT:
            return true;
        default:
            return false;
    }
}

}  // namespace quill::curl
