/*
 * Spawns a program with its output sent to two files in a temporary folder, waits for it, and
 * reads the files back. The timed form is turned into the general one, with a deadline as its
 * condition. Files rather than pipes mean the program cannot block on output nobody is reading.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "support/temp_folder.h"

extern char** environ;

namespace quill::test {

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         int interruptAfterMs) {
    if (interruptAfterMs < 0) {
        // An empty function skips the polling below, so signal number 0 is never sent.
        return runProgram(program, arguments, 0, {});
    }
    // The time counts from before the spawn, so it includes the program's start.
    const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(interruptAfterMs);
    return runProgram(program, arguments, SIGINT,
                      [at] { return std::chrono::steady_clock::now() >= at; });
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         int signalNumber, const std::function<bool()>& when) {
    TempFolder folder;
    const std::string outPath = folder.file("out");
    const std::string errPath = folder.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ProgramResult result;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The result keeps exitStatus -1 here, which no program that ran can give.
    if (spawned != 0) {
        result.err = "cannot start " + program;
        return result;
    }
    int status = 0;
    bool ended = false;
    if (when) {
        while (!ended && !when()) {
            // With WNOHANG, waitpid gives 0 while the program runs and its pid once it has ended.
            // That call also reaps it, so ended must hold back both the signal and the second
            // waitpid: the pid may by then belong to another process.
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!ended) {
            ::kill(pid, signalNumber);
        }
    }
    if (!ended) {
        ::waitpid(pid, &status, 0);
    }
    // Exit code 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the program has ended, so the output is complete, and before folder goes out
    // of scope.
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

}  // namespace quill::test
