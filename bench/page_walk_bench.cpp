// A shop walk against the sandbox marketplace: 100 search pages of 40 items, with a fixed
// latency added to every answer, against the ideal of five threads that each only wait for
// their own pages (the first page on the caller, then the other pages ÷ 5 rounds). The pages
// and rows come from the sandbox's catalogue, not from the walk: a walk that stops early
// fails here instead of showing a better ratio.
//
// Usage: page_walk_bench [latency ms, default 50]
//        page_walk_bench --smoke     the whole walk without latency and without a ratio

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "intake/address_intake.h"
#include "support/catalogue_items.h"
#include "support/sandbox_process.h"

namespace {

// What the sandbox serves for one shop: its page count and the id of every entry, in order.
struct ShopPlan {
    int pages = 0;
    std::vector<std::string> ids;
};

ShopPlan shopPlan(const quill::test::SandboxProcess& sandbox, const std::string& shop) {
    ShopPlan plan;
    for (const std::vector<std::string>& cells : quill::test::catalogueLines(sandbox, "shop")) {
        if (cells.size() >= 2 && cells[1] == shop) {
            for (const std::string& cell : cells) {
                if (cell.starts_with("pages=")) {
                    plan.pages = std::atoi(cell.c_str() + std::strlen("pages="));
                }
            }
        }
    }
    for (const std::vector<std::string>& cells : quill::test::catalogueLines(sandbox, "entry")) {
        if (cells.size() >= 4 && cells[1] == shop) {
            plan.ids.push_back(cells[3]);
        }
    }
    return plan;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int latencyMs = smoke ? 0 : argc > 1 ? std::atoi(argv[1]) : 50;
    quill::test::SandboxProcess sandbox;
    const ShopPlan plan = shopPlan(sandbox, "big");
    if (plan.pages == 0 || plan.ids.empty()) {
        std::printf("FAILED: the sandbox's catalogue lists no pages for the big shop\n");
        return 1;
    }
    sandbox.setFaults("latency_ms=" + std::to_string(latencyMs));
    quill::Endpoints endpoints;
    endpoints.itemHost = sandbox.itemHost();
    quill::ItemList list;
    quill::ActivityLog log;
    quill::TaskRunner tasks;
    quill::AddressIntake intake(list, log, endpoints, tasks);

    sandbox.setFaults("reset_counts=1");
    const auto start = std::chrono::steady_clock::now();
    std::mutex endMutex;
    quill::IntakeEnd end;
    intake.addToList(sandbox.shop("big"), quill::IntakeMode::Shop, {},
                     [&](const quill::IntakeEnd& over) {
                         std::lock_guard lock(endMutex);
                         end = over;
                     });
    intake.waitForWalks();
    std::lock_guard endLock(endMutex);
    // The shop lists some items on several pages: the list takes each once.
    const std::size_t found = end.added + end.skipped;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The walk's own page count, and the sandbox's count of what it was asked for.
    const int pagesRead = intake.lastTarget().pageCount;
    const long requests = std::atol(sandbox.controlValue("requests.total").c_str());
    std::printf(
        "walk: %zu of %zu entries (%zu rows, each item once), %ld requests for %d pages (the "
        "walk counted %d) in %.2f s, %.0f entries/s (latency %d ms)\n",
        found, plan.ids.size(), list.size(), requests, plan.pages, pagesRead, seconds,
        found / seconds, latencyMs);

    // Every entry read, each item listed once, whatever order the pages arrived in.
    std::vector<std::string> got;
    for (const quill::ItemListRow& row : list.rows()) {
        got.push_back(row.itemId);
    }
    std::vector<std::string> expected = plan.ids;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    if (pagesRead != plan.pages || requests < plan.pages || got != expected ||
        found != plan.ids.size() || end.pagesFailed != 0) {
        std::printf("FAILED: the walk did not read every page and row the shop lists\n");
        return 1;
    }
    if (smoke) {
        std::printf("smoke run: the whole walk was done; no ratio without latency\n");
        return 0;
    }
    const double ideal = (1 + (plan.pages - 1 + 4) / 5) * latencyMs / 1000.0;
    std::printf("ratio walk vs ideal: %.2fx  (ideal %.2f s; goal >= 0.9)\n", ideal / seconds,
                ideal);
    return 0;
}
