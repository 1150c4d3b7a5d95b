// A shop walk against the sandbox marketplace: 100 search pages of 40 items, with a fixed
// latency added to every answer, against the ideal of five threads that each only wait for
// their own pages (the first page on the caller, then pages ÷ 5 rounds).
//
// Usage: page_walk_bench [latency ms, default 50]

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "intake/address_intake.h"
#include "support/sandbox_process.h"

int main(int argc, char** argv) {
    const int latencyMs = argc > 1 ? std::atoi(argv[1]) : 50;
    quill::test::SandboxProcess sandbox;
    sandbox.setFaults("latency_ms=" + std::to_string(latencyMs));
    quill::Endpoints endpoints;
    endpoints.itemHost = sandbox.itemHost();
    quill::ItemList list;
    quill::ActivityLog log;
    quill::TaskRunner tasks;
    quill::AddressIntake intake(list, log, endpoints, tasks);

    const auto start = std::chrono::steady_clock::now();
    intake.addToList(sandbox.shop("big"), quill::IntakeMode::Shop);
    intake.waitForWalks();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const int pages = intake.lastTarget().pageCount;
    const double ideal = (1 + (pages + 4) / 5) * latencyMs / 1000.0;
    std::printf("walk: %d pages, %zu rows in %.2f s, %.0f rows/s (latency %d ms)\n", pages,
                list.size(), seconds, list.size() / seconds, latencyMs);
    std::printf("ratio walk vs ideal: %.2fx  (ideal %.2f s; goal >= 0.9)\n", ideal / seconds,
                ideal);
    return 0;
}
