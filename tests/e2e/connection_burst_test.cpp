// The workers' first connections against a server with a short accept queue (a backlog of 5, as
// a stand-in written on Python's socketserver has): five workers each open a gateway connection
// and six picture connections at about the same moment. A handshake that meets a full queue is
// dropped and sent again only after a second, while that worker sits idle; so the run must never
// fill the queue, and the sandbox's record of the deepest queue it saw says whether it did.

#include <gtest/gtest.h>

#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"

namespace quill {
namespace {

TEST(ConnectionBurst, FiveWorkersOpeningAtOnceNeverFillAShortAcceptQueue) {
    constexpr int kBacklog = 5;
    test::SandboxProcess sandbox(
        {"--backlog", std::to_string(kBacklog), "--picture-shape", "4,0,2", "--threads", "128"});
    // Answers and handshakes that take a while, so that the connections of all five workers
    // are being opened together rather than one worker's after another's.
    ASSERT_TRUE(sandbox.setFaults("latency_ms=40&connect_delay_ms=40"));
    test::SandboxCollection run(sandbox);
    run.addCatalogueItems(1, 10);
    // Every run starts its workers with no connection: five bursts. The sandbox shares the
    // machine with the program, and a loaded machine may keep its accept loop off the CPU for a
    // moment while connections wait; one such start is forgiven. Without the limit on openings
    // every start fills the queue.
    std::string depths;
    int fullStarts = 0;
    for (int round = 1; round <= 5; ++round) {
        run.setCsvName("out/round" + std::to_string(round) + ".csv");
        ASSERT_TRUE(sandbox.setFaults("reset_counts=1"));
        ASSERT_TRUE(run.runToEnd()) << round;
        run.waitForWorkers();
        EXPECT_EQ(run.csvRows().size(), 10u) << round;
        // Each worker opened its own: more than one round's worth, so they did overlap.
        EXPECT_GE(std::stol(sandbox.controlValue("connections.total")), 20) << round;
        // Linux holds backlog + 1 connections that wait to be accepted; one more is dropped.
        const long deepest = std::stol(sandbox.controlValue("accept_queue.most"));
        depths += std::to_string(deepest) + " ";
        fullStarts += deepest > kBacklog ? 1 : 0;
    }
    EXPECT_LE(fullStarts, 1) << "the deepest accept queue of each start: " << depths;
}

}  // namespace
}  // namespace quill
