// quillmor-cli collect stopped by Ctrl-C, and a run whose output's reader leaves or never reads.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "support/cli_collect_fixture.h"

extern char** environ;

namespace quill {
namespace {

TEST_F(CliCollect, OutputThatGoesAwayLeavesTheRunToFinish) {
    writeList(1, 3);
    // The reader of the log leaves after its first byte: the run still writes its file.
    const std::string command = "'" + std::string(QUILLMOR_CLI_BIN) + "' --home '" + home_.path() +
                                "' collect --list '" + home_.file("list.txt") + "' --out '" +
                                home_.file("out/items.csv") +
                                "' | head -c 1 >/dev/null; echo \"${PIPESTATUS[0]}\"";
    const auto result = test::runProgram("/bin/bash", {"-c", command});
    EXPECT_EQ(result.out, "0\n") << result.err;
    EXPECT_EQ(csv().size(), 3u + 3u);  // the 5.X header's three lines and the three items
}

// A reader that never reads (a pager left open, a full pipe) does not keep Ctrl-C from
// stopping the run: the log waits in the program, not in its workers.
TEST_F(CliCollect, AnInterruptEndsTheRunWhenNobodyReadsItsOutput) {
    writeList(1, 8);
    ASSERT_TRUE(sandbox_.setFaults("reset=1&latency_ms=100"));
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    // The smallest pipe, full before the program writes its first line.
    const int size = ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(size, 0);
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    while (::write(pipeEnds[1], std::string(512, 'x').data(), 512) > 0) {
    }
    ::fcntl(pipeEnds[1], F_SETFL, 0);
    const std::string errPath = home_.file("err.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::vector<std::string> args{QUILLMOR_CLI_BIN, "--home",
                                        home_.path(),     "collect",
                                        "--list",         home_.file("list.txt"),
                                        "--out",          home_.file("out/items.csv")};
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, QUILLMOR_CLI_BIN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    const auto exited = [&](std::chrono::seconds limit, int& status) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    // Until an item is copied all the same.
    int status = 0;
    for (int waited = 0; waited < 15000 && journaledIds().empty(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGINT);
    const bool ended = exited(std::chrono::seconds(10), status);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeEnds[0]);
    ASSERT_TRUE(ended) << "still running 10 s after Ctrl-C";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 130);
    EXPECT_NE(test::readFile(errPath).find("已停止"), std::string::npos);
    EXPECT_FALSE(journaledIds().empty()) << "the copied items are kept";
}

TEST_F(CliCollect, InterruptStopsTheRunAndWritesNothing) {
    struct Case {
        const char* name;
        std::string faults;
        int interruptAfterMs;
    };
    // With the latency, the credentials alone take 0.4 s and the first item six calls more:
    // the interrupt comes after the start of the run and long before its end.
    const Case cases[] = {
        {"every gateway call silent", "stall_items=*", 500},
        {"in the middle of the pictures", "latency_ms=400", 1500},
    };
    writeList();
    for (const Case& c : cases) {
        ASSERT_TRUE(sandbox_.setFaults("reset=1&" + c.faults));
        const auto result = collect("out/items.csv", c.interruptAfterMs);
        EXPECT_EQ(result.exitStatus, 130) << c.name;
        EXPECT_NE(result.err.find("已停止"), std::string::npos) << c.name << result.err;
        EXPECT_EQ(result.out.find("下载完成！成功："), std::string::npos) << c.name;
        // Neither the CSV file nor a half-written one under another name: only the journal
        // that a later run continues.
        for (const auto& entry : std::filesystem::directory_iterator(home_.file("out"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find("items.csv") == std::string::npos || name == "items.csv.journal")
                << c.name << ": " << entry.path();
        }
    }
}

}  // namespace
}  // namespace quill
