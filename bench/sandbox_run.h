/*
 * Runs one collection to its end and returns its time, item count and the sandbox's own counters.
 * collectFromSandbox builds the run's surroundings, launches it through RunStarter and blocks on a
 * RunWaiter, which receives the run's events as its listener. The counters live in the sandbox and
 * are reset at the start of each call, so calls on one sandbox must follow one another, not
 * overlap.
 */
#pragma once
// One collection run in this process against a running sandbox, timed: the catalogue's first
// `items` items, pictures and description pictures on, into a CSV file in home.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "engine/collection_run.h"
#include "gateway/credential_loader.h"
#include "session/run_starter.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill::bench {

// Turns the run's events into one blocking call. done_ is never cleared, so a waiter serves a
// single run.
class RunWaiter : public RunListener {
  public:
    void runEvent(const RunEvent& event) override {
        std::lock_guard lock(mutex_);
        if (const auto* completed = std::get_if<RunCompleted>(&event)) {
            // Only stored here: the wait goes on until the CSV outcome, so the measured time
            // includes that step too.
            counts_ = completed->counts;
        } else if (std::holds_alternative<CsvOutcome>(event)) {
            done_ = true;
            changed_.notify_all();
        }
    }
    RunCounts wait() {
        std::unique_lock lock(mutex_);
        // The predicate also covers an outcome that came before this call, when the notification
        // found nobody waiting.
        changed_.wait(lock, [&] { return done_; });
        return counts_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    RunCounts counts_;
};

// Text that does not start with a number gives 0, not an error.
inline long sandboxCounter(const test::SandboxProcess& sandbox, const char* name) {
    return std::atol(sandbox.controlValue(name).c_str());
}

struct RunResult {
    double seconds = 0;
    long requests = 0;
    long connections = 0;
    int success = 0;
    // The most connections a sandbox server's accept queue held at once.
    long mostWaiting = 0;
};

// gateway: the address the run calls instead of the sandbox's own (a TLS front of it).
inline RunResult collectFromSandbox(test::SandboxProcess& sandbox, int items,
                                    const test::TempFolder& home, NetworkUse network = {},
                                    const std::string& gateway = {}) {
    Endpoints endpoints;
    endpoints.gatewayAddress = gateway.empty() ? sandbox.gateway() : gateway;
    endpoints.itemHost = sandbox.itemHost();
    endpoints.mallItemHost = sandbox.mallItemHost();
    endpoints.vendorServerBase = sandbox.vendorBase();
    CredentialPool pool(loadCredentials(endpoints, home.path()).entries);
    ItemList list;
    // Ids count up from 41000000001; 100 items end at 41000000100, too large for 32 bits.
    for (int k = 1; k <= items; ++k) {
        list.append({"item", "", "", std::to_string(41000000000LL + k)});
    }
    ActivityLog log;
    Options options;
    options.update([](OptionsValues& v) {
        v.downloadDescriptionPictures = true;
        v.pictureFailureMode = PictureFailureMode::RetryThenDelete;
        v.outputVersion = OutputVersion::Assistant4;
    });
    const OutputTarget target = OutputTarget::fromPath(home.file("out.csv"));
    RunWaiter waiter;
    // Clears what earlier runs on this sandbox counted, before the clock starts.
    sandbox.setFaults("reset_counts=1");
    const auto start = std::chrono::steady_clock::now();
    RunCounts counts;
    {
        // The inner block destroys the starter, the controller and then the task runner before the
        // clock is read, so their shutdown is timed. The waiter is declared outside and outlives
        // the controller that reports to it.
        TaskRunner tasks;
        RunEnvironment environment{
            list, log, options, pool, tasks, endpoints, [&] { return OutputTarget(target); }};
        environment.network = network;
        CollectionController controller(environment, waiter);
        // Started as `collect --replace` starts one.
        RunStarter starter(controller);
        StartStep step = starter.plan({RunStart::Continue, CsvWrite::Replace, false});
        // Any other answer from the plan skips the launch and fails the check below.
        if (std::holds_alternative<RunReady>(step)) {
            step = starter.launch();
        }
        if (!std::holds_alternative<RunStarted>(step)) {
            std::fprintf(stderr, "FAILED: the run did not start\n");
            std::exit(1);
        }
        counts = waiter.wait();
    }
    RunResult result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.requests = sandboxCounter(sandbox, "requests.total");
    result.connections = sandboxCounter(sandbox, "connections.total");
    result.mostWaiting = sandboxCounter(sandbox, "accept_queue.most");
    result.success = counts.success;
    return result;
}

}  // namespace quill::bench
