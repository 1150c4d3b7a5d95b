/*
 * Spawns a tool without a shell and returns its process id at once, before the tool is ready.
 * Callers then poll its port through waitUntilListening, which tries a real connection each time.
 * The caller owns the process: it has to stop it and wait for it.
 */
#include "support/peer_tool.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quill::test {

pid_t startPeerTool(std::vector<std::string> arguments, const std::string& output) {
    if (::access(arguments[0].c_str(), X_OK) != 0) {
        throw std::runtime_error(arguments[0] + " is missing: run scripts/setup.sh");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The actions run in the order they were added, so standard output already is the file when
    // standard error is made a copy of it. Swapped, errors would go to the parent's standard
    // output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The pointers lead into arguments, taken by value, so they stay valid through the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, not -1 with errno.
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    return pid;
}

bool listeningOn(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

bool waitUntilListening(int port) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!listeningOn(port)) {
        // Checked only after a failed try, so the port is tried at least once. A tool that exits
        // early still costs the full wait, as only the port is watched.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace quill::test
