#pragma once
// For tests of the listener contract: a log listener made of a function, and a guard that
// turns a deadlock into a failed test instead of a hung suite.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "common/activity_log.h"

namespace quill::test {

// Runs the scenario on a thread of its own. A deadlock cannot be undone, and its threads
// cannot be joined: the test then fails by ending its process.
inline void withinDeadlockGuard(const std::function<void()>& scenario) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread runner([&] {
        scenario();
        done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: the scenario did not end within 30 s\n");
        std::_Exit(1);
    }
    runner.join();
}

// Calls what it is given on every line.
class CallingListener : public ActivityLogListener {
  public:
    explicit CallingListener(std::function<void(const std::string&)> call)
        : call_(std::move(call)) {}
    void lineAppended(const std::string& line) override { call_(line); }

  private:
    std::function<void(const std::string&)> call_;
};

}  // namespace quill::test
