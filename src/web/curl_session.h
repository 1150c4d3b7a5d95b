#pragma once
// What HttpFetch, ScriptedHttpFetch and UrlRead share on libcurl: the one-time set-up, handle
// ownership, the collection of an answer and the transfer loop.
//
// Every call runs on its caller's thread with one easy handle of its own; nothing is shared
// between calls except the process-wide cookie store (guarded by libcurl's share locks) and,
// for a caller that keeps one, its ConnectionCache (web/connection_cache.h).

#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "web/transfer_outcome.h"
#include "web/transfer_settings.h"

namespace quill::curl {

// True once libcurl is initialised for the process; the first caller, from any thread,
// initialises it. False when it cannot be, or when it was built without HTTP.
bool ready();

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

// A new easy handle with the options every routine uses: no signals, http and https only
// (redirects too), redirects followed, the path sent as written, the body-size cap of
// settings, and the route's proxy (never the environment's behind its back: a System route
// has already read it). Its connection is closed when the transfer ends, unless
// keepConnection: it is then left open in the multi handle the transfer runs on. Null when
// libcurl is not ready.
Easy makeEasy(const TransferSettings& settings, const ProxyRoute& route,
              bool keepConnection = false);

// The HTTP version a request asks for: HTTP/1.1, or for an https address while http2Offered()
// (web/http2_offer.h) HTTP/2 offered in the TLS handshake (ALPN), HTTP/1.1 where the server
// does not choose it. With shareConnection (the transfer runs on a ConnectionCache's multi
// handle) such a transfer waits for a connection being opened there to the same host, which can
// carry it beside the others once it turns out to be HTTP/2, instead of opening its own.
void chooseHttpVersion(CURL* easy, bool secure, bool shareConnection);

// Request header lines handed to libcurl. A line "Name:" with nothing after it keeps libcurl
// from sending its own header of that name and is itself not sent.
class HeaderList {
  public:
    HeaderList() = default;
    ~HeaderList();
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    // False when memory runs out.
    bool add(const std::string& line);
    curl_slist* get() const { return list_; }

  private:
    curl_slist* list_ = nullptr;
};

// The answer as it arrives: the body up to a cap, and the header block of the last answer
// (after redirects), each line closed with CR LF, without the blank line that ends it.
class Answer {
  public:
    explicit Answer(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    void attachTo(CURL* easy);

    std::string body;
    std::string headerBlock;

  private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    std::size_t maxBodyBytes_;
};

// Runs the transfer on the calling thread and gives libcurl's result. A stop request ends
// it at once (CURLE_ABORTED_BY_CALLBACK), also when it came before the start. pump, when
// given, is called every few milliseconds while the transfer waits. The transfer runs on multi
// (a ConnectionCache's) when given, else on the thread's own. A new connection first takes a
// slot of the process's ConnectionGate: while none is free the call waits, then runs from the
// start, never failing for it.
CURLcode perform(CURL* easy, const std::stop_token& stop, const std::function<void()>& pump,
                 CURLM* multi = nullptr);

// Results for which no answer stands at all: the time-out, a stop, the body cap, an address
// the client cannot take, or the client failing in itself. Any other error is a transfer
// that ended early, with whatever arrived.
bool endedWithoutAnswer(CURLcode result);

// How the transfer that libcurl ended with result went (the status read from the handle),
// the proxy's own refusals told apart when route names one.
TransferOutcome outcomeOf(CURL* easy, CURLcode result, const ProxyRoute& route);

// Puts the easy handle on the process-wide cookie store with the cookie engine on: stored
// cookies go out, the answer's cookies are kept.
void useCookieStore(CURL* easy);

}  // namespace quill::curl
