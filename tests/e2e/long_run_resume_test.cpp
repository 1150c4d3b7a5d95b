// A 1,000-item run stopped three times and continued three times ends with the same items
// and rows as one run without a stop, and asks the gateway again for none of the items its
// journal held.

#include <gtest/gtest.h>

#include <cstdio>

#include "support/answered_start.h"
#include "support/resume_check.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

// Divides evenly by four: each of the three stops waits for 250 finished items, so the list is
// long enough for a last continuation to have work left.
constexpr int kItems = 1000;

// The counter runs on over the sandbox's life, so callers take the difference of two readings
// around a run.
long calls(const test::SandboxProcess& sandbox) {
    return std::stol(sandbox.controlValue("calls.total"));
}

TEST(LongRunResume, ThreeStopsAndContinuationsGiveTheRowsOfOneRun) {
    test::SandboxProcess sandbox({"--items", std::to_string(kItems)});
    test::SandboxCollection run(sandbox);
    run.addCatalogueItems(1, kItems);

    // Each half of the test has its own CSV name; with a shared one, the check after a stop that
    // no CSV exists would meet the whole run's file.
    run.setCsvName("out/whole.csv");
    const long callsBefore = calls(sandbox);
    ASSERT_TRUE(run.runToEnd(600s));
    const long wholeCalls = calls(sandbox) - callsBefore;
    const auto wholeRows = run.comparableRows();
    ASSERT_EQ(wholeRows.size(), static_cast<std::size_t>(kItems));

    run.setCsvName("out/stopped.csv");
    const long stoppedBefore = calls(sandbox);
    std::vector<test::JournalSnapshot> snapshots;
    for (int stop = 1; stop <= 3; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        // Events pile up over the runs. The count is taken before the start, so that this run's
        // first events are not missed and earlier runs' are not counted again.
        const std::size_t seen = run.events().count();
        ASSERT_FALSE(test::startAnswered(run.controller()));
        // A quarter of the list further on each time.
        ASSERT_TRUE(run.events().waitFor(
            [&](const std::vector<test::RunEvent>& events) {
                int done = 0;
                for (std::size_t i = seen; i < events.size(); ++i) {
                    done += events[i].kind == test::RunEvent::Kind::ItemDone;
                }
                return done >= kItems / 4;
            },
            600s));
        // Workers may still be finishing items after the stop, so the snapshot waits until they
        // have ended.
        ASSERT_TRUE(run.controller().stopRun());
        run.waitForWorkers();
        snapshots.push_back(test::snapshotJournal(run, sandbox));
        // The new snapshot is already in the list, so the previous one is at size() - 2; the first
        // is compared with 0.
        EXPECT_GT(snapshots.back().rows.size(),
                  snapshots.size() > 1 ? snapshots[snapshots.size() - 2].rows.size() : 0u);
        EXPECT_FALSE(test::fileExists(run.target().csvPath));
    }
    ASSERT_TRUE(run.runToEnd(600s));
    const long stoppedCalls = calls(sandbox) - stoppedBefore;

    EXPECT_TRUE(test::checkContinued(run, sandbox, snapshots.back()));
    // The counters include the whole run's calls on both sides, so one more call for a journaled
    // item shows as a difference.
    for (const test::JournalSnapshot& snapshot : snapshots) {
        for (const auto& [id, count] : snapshot.callsByItem) {
            EXPECT_EQ(sandbox.controlValue("calls.item." + id), count) << id;
        }
    }
    const auto rows = run.comparableRows();
    EXPECT_EQ(rows.size(), wholeRows.size());
    std::size_t differing = 0;
    for (const auto& [id, row] : wholeRows) {
        // A missing row counts as differing, and the test for it must come first because at()
        // throws for an unknown id.
        differing += rows.count(id) == 0 || rows.at(id) != row;
    }
    EXPECT_EQ(differing, 0u);
    // Items in flight at a stop are asked for again; nothing else is.
    EXPECT_LE(stoppedCalls, wholeCalls + 3L * 5 * 3);
    std::printf(
        "long run: %d items; one run %zu rows, %ld gateway calls; stopped after %zu, %zu and %zu "
        "journaled rows and continued: %zu rows, %ld gateway calls, %zu rows differing (picture "
        "names aside)\n",
        kItems, wholeRows.size(), wholeCalls, snapshots[0].rows.size(), snapshots[1].rows.size(),
        snapshots[2].rows.size(), rows.size(), stoppedCalls, differing);
}

}  // namespace
}  // namespace quill
