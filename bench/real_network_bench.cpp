// A collection run under a network model: the sandbox waits before the first answer on every
// new connection (the handshake) and before every answer (the round trip). Every item has one
// gateway call and 5 main, 3 property and 6 description pictures.
//
// The limit it is measured against: each item costs its gateway call plus one round of its
// pictures, five workers at a time, plus one connection per worker and host:
//     items × 2 × latency ÷ 5 + connect delay
// It runs the same items three ways: as the program does (connections kept, up to 6 pictures
// of an item at once), one download after another on a connection each (as before), and with
// every picture of an item at once (to show what the limit of 6 costs).
//
// Usage: real_network_bench [items, default 200] [delay ms, default 40]
//        real_network_bench --smoke     10 items, 5 ms, no ratio

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sandbox_run.h"
#include "smoke_flag.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace {

using quill::NetworkUse;
using quill::bench::RunResult;

constexpr int kMain = 5, kProperty = 3, kDescription = 6;
constexpr int kPictures = kMain + kProperty + kDescription;
constexpr int kWorkers = 5;

bool wholeRun(const char* label, const RunResult& run, int items) {
    const long needed = static_cast<long>(items) * (1 + kPictures);
    std::printf("%-44s %7.2f s  %5ld requests  %4ld connections  %d/%d items\n", label, run.seconds,
                run.requests, run.connections, run.success, items);
    if (run.success == items && run.requests >= needed) {
        return true;
    }
    std::printf("FAILED: %s copied %d of %d items with %ld requests; they need %ld\n", label,
                run.success, items, run.requests, needed);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = takeSmokeFlag(argc, argv);
    const int items = smoke ? 10 : argc > 1 ? std::atoi(argv[1]) : 200;
    const int delayMs = smoke ? 5 : argc > 2 ? std::atoi(argv[2]) : 40;
    if (items <= 0 || delayMs < 0) {
        std::fprintf(stderr, "usage: real_network_bench [items] [delay ms] | --smoke\n");
        return 2;
    }
    quill::test::TempFolder home;
    quill::test::SandboxProcess sandbox({"--items", std::to_string(items), "--picture-shape",
                                         std::to_string(kMain) + "," + std::to_string(kProperty) +
                                             "," + std::to_string(kDescription),
                                         "--picture-bytes", "30000", "--threads", "128"});
    sandbox.setFaults("latency_ms=" + std::to_string(delayMs) +
                      "&connect_delay_ms=" + std::to_string(delayMs));

    const RunResult program = quill::bench::collectFromSandbox(sandbox, items, home);
    const RunResult before =
        quill::bench::collectFromSandbox(sandbox, items, home, NetworkUse{false, 1});
    const RunResult allAtOnce =
        quill::bench::collectFromSandbox(sandbox, items, home, NetworkUse{true, kPictures});
    if (!wholeRun("kept connections, 6 pictures at once", program, items) ||
        !wholeRun("a connection each, one after another", before, items) ||
        !wholeRun("kept connections, all 14 pictures at once", allAtOnce, items)) {
        return 1;
    }
    if (smoke) {
        std::printf("smoke run: every item copied, every needed request made; no ratio\n");
        return 0;
    }
    // The sandbox serves gateway and pictures from one host.
    const double limit = items * 2.0 * delayMs / 1000.0 / kWorkers + delayMs / 1000.0;
    const int rounds = 1 + (kPictures + 5) / 6;
    std::printf(
        "ratio vs limit: %.2fx as the program runs (goal >= 0.7), %.2fx one after another, "
        "%.2fx all at once  (limit %.2f s = items x 2 x %d ms / 5 + one connection)\n",
        limit / program.seconds, limit / before.seconds, limit / allAtOnce.seconds, limit, delayMs);
    std::printf(
        "gain of kept connections and 6 at once: %.2fx faster; with 6 at once an item takes "
        "%d round trips (1 gateway + %d of pictures), so %.2fx of the limit at best\n",
        before.seconds / program.seconds, rounds, rounds - 1, 2.0 / rounds);
    return 0;
}
