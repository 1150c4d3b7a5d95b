// The session that both programs open: closing it mid-way ends the run, the page walk and
// the intake at once, and nothing of them appears afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/gbk_text.h"
#include "session/session.h"
#include "support/answered_start.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(Session, OpensOnTheProgramsFolderOrSaysWhereCredentialsWereMissing) {
    test::TempFolder empty;
    test::RunRecorder events;
    Session without(empty.path());
    const OpenOutcome refused = without.open(events);
    EXPECT_EQ(refused.status, OpenStatus::NoCredentials);
    EXPECT_EQ(refused.credentialSource, empty.file("options/app2.xml"));
    EXPECT_EQ(without.controller(), nullptr);

    test::TempFolder home;
    test::SandboxProcess sandbox({"--write-home", home.path()});
    Session session(home.path());
    ASSERT_EQ(session.open(events).status, OpenStatus::Ready);
    EXPECT_GT(session.credentials()->size(), 0);
    ASSERT_NE(session.controller(), nullptr);
    EXPECT_EQ(session.endpoints().gatewayAddress, sandbox.gateway());
    EXPECT_TRUE(session.outputTarget().csvPath.starts_with(home.file("csv")));
}

TEST(Session, CloseMidWayEndsTheRunTheWalkAndTheIntakeWithNothingAfter) {
    test::TempFolder home;
    // Slow answers keep all three busy for far longer than the test waits.
    test::SandboxProcess sandbox({"--write-home", home.path(), "--latency-ms", "1000"});
    Session session(home.path());
    test::RunRecorder events;
    ASSERT_EQ(session.open(events).status, OpenStatus::Ready);
    ActivityLogRecorder lines;
    session.log().addListener(&lines);
    session.setOutputTarget(OutputTarget::fromPath(home.file("out/items.csv")));
    for (int k = 1; k <= 8; ++k) {
        const std::string id = test::catalogueId(k);
        session.itemList().append({"item " + std::to_string(k), "1.00",
                                   "http://" + sandbox.itemHost() + "/item.htm?id=" + id, id});
    }

    // A walk of a 100-page shop: its intake ends once the first page has been read.
    std::atomic<bool> walkStarted{false};
    ASSERT_TRUE(
        session.addToList(sandbox.shop("big"), IntakeMode::Shop, [&] { walkStarted = true; }));
    EXPECT_FALSE(session.addToList(sandbox.shop("putong") + "index.htm", IntakeMode::Shop, [] {}))
        << "one intake at a time";
    ASSERT_TRUE(waitUntil([&] { return walkStarted.load(); }, 30s));
    // A run would copy the rows present at its start and leave the walk's later ones out.
    EXPECT_EQ(test::startAnswered(session), (Problem{ProblemCode::WalkInProgress, {}}));
    // A run going beside the walk, for the close below: started past the session's check.
    ASSERT_FALSE(test::startAnswered(*session.controller()).has_value());
    // And an intake still reading its first page.
    std::atomic<bool> intakeCalledBack{false};
    ASSERT_TRUE(session.addToList(sandbox.shop("putong") + "index.htm", IntakeMode::Shop,
                                  [&] { intakeCalledBack = true; }));
    EXPECT_GT(session.tasks().live(TaskKind::PageWalk), 0);
    EXPECT_GT(session.tasks().live(TaskKind::RunWorker), 0);
    EXPECT_GT(session.tasks().live(TaskKind::Intake), 0);

    const auto closing = Clock::now();
    session.close();
    // Every request in flight is cancelled: nowhere near the minutes the work would take.
    EXPECT_LT(Clock::now() - closing, 10s);
    for (TaskKind kind : {TaskKind::PageWalk, TaskKind::RunWorker, TaskKind::Intake}) {
        EXPECT_EQ(session.tasks().live(kind), 0);
    }

    const std::size_t rows = session.itemList().size();
    const std::size_t lineCount = lines.lines().size();
    const std::size_t eventCount = events.count();
    const test::FolderSnapshot files = test::snapshotFolder(home.file("out"));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(session.itemList().size(), rows);
    EXPECT_EQ(lines.lines().size(), lineCount);
    EXPECT_EQ(events.count(), eventCount);
    EXPECT_EQ(test::snapshotFolder(home.file("out")), files);
    EXPECT_FALSE(test::fileExists(home.file("out/items.csv")));
    EXPECT_FALSE(intakeCalledBack);
    EXPECT_FALSE(session.addToList(sandbox.shop("putong") + "index.htm", IntakeMode::Shop, [] {}))
        << "a closed session starts nothing";
    session.log().removeListener(&lines);
}

// A listener that stops listening (a terminal nobody reads) holds neither the workers nor a
// stop: the events wait in the session's queue, and every listener gets them in order once
// it listens again.
TEST(Session, ASlowListenerHoldsNeitherTheWorkersNorAStop) {
    struct Stalled : RunListener, SyncListener {
        void runEvent(const RunEvent&) override { hold(); }
        void syncEvent(const SyncEvent&) override { hold(); }
        void hold() {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return open; });
        }
        void release() {
            std::lock_guard lock(mutex);
            open = true;
            released.notify_all();
        }
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    test::TempFolder home;
    test::SandboxProcess sandbox({"--write-home", home.path()});
    Session session(home.path());
    Stalled stalled;
    test::RunRecorder events;
    ASSERT_EQ(session.open(stalled).status, OpenStatus::Ready);
    session.addRunListener(events);
    ActivityLogRecorder lines;
    session.log().addListener(&lines);
    const auto linesWith = [&](const std::string& utf8) {
        int n = 0;
        for (const std::string& line : lines.lines()) {
            n += gbkToUtf8(line).find(utf8) != std::string::npos;
        }
        return n;
    };
    session.setOutputTarget(OutputTarget::fromPath(home.file("out/items.csv")));
    for (int k = 1; k <= 4; ++k) {
        const std::string id = test::catalogueId(k);
        session.itemList().append({"item " + std::to_string(k), "1.00",
                                   "http://" + sandbox.itemHost() + "/item.htm?id=" + id, id});
    }
    ASSERT_FALSE(test::startAnswered(session).has_value());
    // The whole run and its file, while the first listener still holds the first event.
    EXPECT_TRUE(waitUntil([&] { return linesWith("CSV文件已保存") == 1; }, 60s));
    EXPECT_EQ(events.count(), 0u) << "the listeners share one delivery, in order";

    // A stop while nobody listens returns at once.
    ASSERT_TRUE(sandbox.setFaults("latency_ms=400"));
    session.setOutputTarget(OutputTarget::fromPath(home.file("out/second.csv")));
    ASSERT_FALSE(test::startAnswered(session).has_value());
    ASSERT_TRUE(waitUntil([&] { return linesWith("开始下载") > 0; }, 30s));
    const auto before = Clock::now();
    EXPECT_TRUE(session.controller()->stopRun());
    EXPECT_LT(Clock::now() - before, 2s);

    stalled.release();
    session.waitForRunEvents();
    using Kind = test::RunEvent::Kind;
    const std::vector<test::RunEvent> got = events.events();
    EXPECT_NE(
        std::find_if(got.begin(), got.end(),
                     [](const test::RunEvent& e) { return e.kind == Kind::CsvWritten && e.flag; }),
        got.end());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().kind, Kind::State);
    EXPECT_EQ(got.back().state.state, RunState::Idle);

    // A sync of the first file goes to its end while its listener holds the first event.
    Stalled stalledSync;
    session.addSyncListener(stalledSync);
    ASSERT_TRUE(std::holds_alternative<RunStarted>(session.startSync(home.file("out/items.csv"))));
    EXPECT_TRUE(waitUntil([&] { return linesWith("同步完成") == 1; }, 60s));
    stalledSync.release();
    session.waitForSyncEvents();
    session.removeSyncListener(stalledSync);
    session.close();
    session.log().removeListener(&lines);
}

}  // namespace
}  // namespace quill
