// A collection run under a network model: the sandbox waits before the first answer on every
// new connection (the handshake) and before every answer (the round trip). Every item has one
// gateway call, 4 main and 2 description pictures; five workers.
//
// The limit it is measured against: each item costs its gateway call plus one round of its
// pictures, five workers at a time, plus four rounds for the start (the first gateway call and
// the first pictures each wait for a new connection's handshake; two more for the run's own
// start and its end):
//     items × 2 × latency ÷ 5 + 4 × latency
// The same run also times the same items one download after another on a connection each
// (as before kept connections) and with every picture of an item at once (a benchmark-only
// setting), and then the program's way over https: a TLS front (nghttpx) before a second
// sandbox of the same model (six main pictures an item there), offering HTTP/1.1 alone, then
// HTTP/2 too (the program offering it: off outside tests and this bench). Its figures count the
// client's connections to the front; the front's own connections to the sandbox pay the sandbox's
// handshake delay, so a new connection costs the same on every line.
//
// Usage: real_network_bench [items, default 100] [delay ms, default 40] [--timeline]
//                           [--backlog N]
//        real_network_bench --smoke     10 items, 5 ms, no ratio
// --timeline runs the program's way alone, the sandbox printing one line per answer on stderr
// (a server-side view); --backlog gives the sandbox's servers a short queue of connections
// not yet accepted (a busy server's, which drops the handshakes of a burst). Every run prints the
// most connections the sandbox saw waiting to be accepted at once: a queue seen full has most
// likely dropped one, which then comes a second later.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sandbox_run.h"
#include "smoke_flag.h"
#include "support/proxy_process.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"
#include "support/tls_front.h"
#include "web/http2_offer.h"
#include "web/trusted_certificates.h"

namespace {

using quill::NetworkUse;
using quill::bench::RunResult;

constexpr int kMain = 4, kProperty = 0, kDescription = 2;
constexpr int kPictures = kMain + kProperty + kDescription;
constexpr int kWorkers = 5;

bool wholeRun(const char* label, const RunResult& run, int items, double limit) {
    const long needed = static_cast<long>(items) * (1 + kPictures);
    std::printf("%-46s %6.2f s  %.2fx of the limit  %5ld requests  %4ld connections  %d/%d items\n",
                label, run.seconds, limit > 0 ? limit / run.seconds : 0.0, run.requests,
                run.connections, run.success, items);
    if (run.success == items && run.requests >= needed) {
        return true;
    }
    std::printf("FAILED: %s copied %d of %d items with %ld requests; they need %ld\n", label,
                run.success, items, run.requests, needed);
    return false;
}

// A run of the program against sandbox behind a TLS front on port: the connections counted
// are the client's to the front.
RunResult overTls(quill::test::SandboxProcess& sandbox, int port,
                  quill::test::FrontProtocols protocols, int items,
                  const quill::test::TempFolder& home) {
    const std::string host = sandbox.itemHost();
    quill::test::TlsFront front(port, std::atoi(host.c_str() + host.rfind(':') + 1), protocols);
    quill::ScopedTrustedCaFile trust(front.certificateFile());
    // The program offers HTTP/2 only when told to (web/http2_offer.h).
    quill::ScopedHttp2Offer offer(protocols == quill::test::FrontProtocols::Http2AndHttp11);
    RunResult run =
        quill::bench::collectFromSandbox(sandbox, items, home, {}, front.base() + "/router/rest?");
    std::printf("(the front opened %ld connections to the sandbox for %s)\n", run.connections,
                protocols == quill::test::FrontProtocols::Http11Only ? "HTTP/1.1" : "HTTP/2");
    run.connections = front.connections();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = takeSmokeFlag(argc, argv);
    bool timeline = false;
    std::string backlog = "256";
    for (int i = 1; i < argc;) {
        if (std::strcmp(argv[i], "--timeline") == 0) {
            timeline = true;
        } else if (std::strcmp(argv[i], "--backlog") == 0 && i + 1 < argc) {
            backlog = argv[i + 1];
            std::copy(argv + i + 2, argv + argc, argv + i + 1);
            --argc;
        } else {
            ++i;
            continue;
        }
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
    }
    const int items = smoke ? 10 : argc > 1 ? std::atoi(argv[1]) : 100;
    const int delayMs = smoke ? 5 : argc > 2 ? std::atoi(argv[2]) : 40;
    if (items <= 0 || delayMs < 0) {
        std::fprintf(
            stderr,
            "usage: real_network_bench [items] [delay ms] [--timeline] [--backlog N] | --smoke\n");
        return 2;
    }
    quill::test::TempFolder home;
    std::vector<std::string> args{"--items",
                                  std::to_string(items),
                                  "--picture-shape",
                                  std::to_string(kMain) + "," + std::to_string(kProperty) + "," +
                                      std::to_string(kDescription),
                                  "--picture-bytes",
                                  "30000",
                                  "--threads",
                                  "128",
                                  "--backlog",
                                  backlog};
    if (timeline) {
        args.emplace_back("--verbose");
    }
    quill::test::SandboxProcess sandbox(args);
    sandbox.setFaults("latency_ms=" + std::to_string(delayMs) +
                      "&connect_delay_ms=" + std::to_string(delayMs));

    const RunResult program = quill::bench::collectFromSandbox(sandbox, items, home);
    // Linux holds backlog + 1 connections not yet accepted; a handshake arriving while they
    // are there is dropped and sent again a second later.
    std::printf(
        "burst: at most %ld connections waited at once in a server's accept queue "
        "(backlog %s: full at %d)\n",
        program.mostWaiting, backlog.c_str(), std::atoi(backlog.c_str()) + 1);
    if (timeline) {
        std::printf("%.2f s\n", program.seconds);
        return 0;
    }
    const RunResult before =
        quill::bench::collectFromSandbox(sandbox, items, home, NetworkUse{false, 1});
    const RunResult allAtOnce =
        quill::bench::collectFromSandbox(sandbox, items, home, NetworkUse{true, kPictures});
    // The sandbox serves gateway and pictures from one host.
    const double limit =
        smoke ? 0.0 : items * 2.0 * delayMs / 1000.0 / kWorkers + 4.0 * delayMs / 1000.0;
    if (!wholeRun("as the program runs (kept, 6 at once)", program, items, limit) ||
        !wholeRun("a connection each, one after another", before, items, limit) ||
        !wholeRun("all pictures of an item at once", allAtOnce, items, limit)) {
        return 1;
    }
    const int frontPort = quill::test::unusedPort();
    // The program takes a description's pictures from its http:// addresses only: over https
    // an item's six pictures are all main pictures.
    args[3] = std::to_string(kPictures) + ",0,0";
    args.insert(args.end(), {"--picture-base", "https://127.0.0.1:" + std::to_string(frontPort)});
    quill::test::SandboxProcess secureSandbox(args);
    secureSandbox.setFaults("latency_ms=" + std::to_string(delayMs) +
                            "&connect_delay_ms=" + std::to_string(delayMs));
    const RunResult http11 =
        overTls(secureSandbox, frontPort, quill::test::FrontProtocols::Http11Only, items, home);
    const RunResult http2 =
        overTls(secureSandbox, frontPort, quill::test::FrontProtocols::Http2AndHttp11, items, home);
    if (!wholeRun("https, HTTP/1.1 (kept, 6 at once)", http11, items, limit) ||
        !wholeRun("https, HTTP/2 (one connection a worker)", http2, items, limit)) {
        return 1;
    }
    if (smoke) {
        std::printf("smoke run: every item copied, every needed request made; no ratio\n");
        return 0;
    }
    std::printf(
        "ratio vs limit: %.2fx as the program runs (goal >= 0.9), %.2fx one after another, "
        "%.2fx all at once  (limit %.2f s = %d items x 2 x %d ms / %d + 4 x %d ms)\n",
        limit / program.seconds, limit / before.seconds, limit / allAtOnce.seconds, limit, items,
        delayMs, kWorkers, delayMs);
    // A worker's item costs two rounds when its gateway call waits for the pictures before it,
    // one when the call went out while they came (each worker calls for its next item then).
    const double itemMs = program.seconds * 1000.0 * kWorkers / items;
    std::printf(
        "overlapped gateway calls: an item costs %.0f ms a worker, %.2f rounds of %d ms with the "
        "run's start and end (2 one after the other, 1 with every call overlapped)\n",
        itemMs, itemMs / delayMs, delayMs);
    std::printf(
        "https through the TLS front: %.2fx of the limit with HTTP/1.1, %.2fx with HTTP/2 "
        "(HTTP/2 takes %.2f of HTTP/1.1's time; %ld and %ld connections)\n",
        limit / http11.seconds, limit / http2.seconds, http2.seconds / http11.seconds,
        http11.connections, http2.connections);
    return 0;
}
