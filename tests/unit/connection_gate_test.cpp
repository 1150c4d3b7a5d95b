#include "web/connection_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "support/scripted_http_server.h"
#include "web/connection_cache.h"
#include "web/url_read.h"
#include "web/url_read_queue.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using Clock = ConnectionGate::Clock;

TEST(ConnectionGate, SlotsPerAddressFreeOnReleaseOrOnceSettled) {
    Clock::time_point now{};
    ConnectionGate gate({2, 5ms}, [&] { return now; });
    int wakes = 0;
    std::optional<ConnectionGate::Waiter> waiter;
    waiter.emplace(gate, [&] { ++wakes; });

    const ConnectionGate::Slot a = gate.take("10.0.0.1:80");
    const ConnectionGate::Slot b = gate.take("10.0.0.1:80");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(gate.take("10.0.0.1:80"), 0u);
    // Another port is another server's queue.
    EXPECT_NE(gate.take("10.0.0.1:8080"), 0u);
    // Neither is established: only an event can free one.
    EXPECT_EQ(gate.retryAt("10.0.0.1:80"), Clock::time_point::max());

    gate.established(a);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(gate.retryAt("10.0.0.1:80"), now + 5ms);
    now += 4ms;
    EXPECT_EQ(gate.take("10.0.0.1:80"), 0u);
    now += 1ms;
    EXPECT_EQ(gate.retryAt("10.0.0.1:80"), now);
    const ConnectionGate::Slot c = gate.take("10.0.0.1:80");
    EXPECT_NE(c, 0u);
    EXPECT_EQ(gate.take("10.0.0.1:80"), 0u);

    gate.release(b);
    EXPECT_EQ(wakes, 2);
    EXPECT_NE(gate.take("10.0.0.1:80"), 0u);
    // A slot released twice, or one that settled, frees nothing more and wakes no one.
    gate.release(b);
    gate.release(a);
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(gate.take("10.0.0.1:80"), 0u);
    // A waiter gone is not woken.
    waiter.reset();
    gate.release(c);
    EXPECT_EQ(wakes, 2);
}

// A transfer whose connection the process's gate refuses waits; it is not a failure. Once a
// slot frees it runs from the start and gets its answer; a stop ends the wait at once, with
// nothing sent. Both ways a picture goes: alone (the gateway call's loop) and queued.
TEST(ConnectionGate, AHeldBackTransferWaitsForASlotOrAStop) {
    test::ScriptedHttpServer server(test::httpAnswer(200, "pic"));
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    ConnectionGate& gate = ConnectionGate::process();
    struct Case {
        bool queued;
        bool stopped;  // else the slots are released
    };
    for (const Case c :
         {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        const std::string label =
            std::string(c.queued ? "queued" : "alone") + (c.stopped ? ", stopped" : ", released");
        const std::size_t sent = server.requests().size();
        std::vector<ConnectionGate::Slot> taken;
        while (const ConnectionGate::Slot slot = gate.take(address)) {
            taken.push_back(slot);
        }
        const std::uint64_t refused = gate.refusals();
        std::stop_source stop;
        ConnectionCache connections;
        auto read = std::async(std::launch::async, [&] {
            TransferOutcome outcome;
            std::string bytes;
            if (c.queued) {
                UrlReadQueue queue(connections, 2, stop.get_token(),
                                   {[] { return true; }, [] { return true; }});
                queue.add(server.address("/a.jpg"));
                bytes = queue.take(server.address("/a.jpg"), outcome).value_or("?");
            } else {
                bytes = urlRead(server.address("/a.jpg"), stop.get_token(), &outcome);
            }
            return std::make_pair(bytes, outcome);
        });
        while (gate.refusals() == refused) {
            std::this_thread::sleep_for(1ms);
        }
        // A stop ends the wait while every slot is still taken.
        if (c.stopped) {
            stop.request_stop();
            read.wait();
        }
        for (const ConnectionGate::Slot slot : taken) {
            gate.release(slot);
        }
        const auto [bytes, outcome] = read.get();
        if (c.stopped) {
            EXPECT_EQ(outcome.end, TransferEnd::Stopped) << label;
            EXPECT_EQ(server.requests().size(), sent) << label;
        } else {
            EXPECT_EQ(bytes, "pic") << label;
            EXPECT_EQ(outcome.httpStatus, 200) << label;
        }
    }
}

}  // namespace
}  // namespace quill
