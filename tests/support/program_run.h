#pragma once
// Runs a program to its end and keeps what it printed, for black-box tests.

#include <functional>
#include <string>
#include <vector>

namespace quill::test {

struct ProgramResult {
    int exitStatus = -1;  // the exit code, or 128 + the signal that ended it
    std::string out;      // standard output
    std::string err;      // standard error
};

// Runs program with arguments (no shell involved). When interruptAfterMs >= 0 the program is
// sent SIGINT once that many milliseconds have passed.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         int interruptAfterMs = -1);

// The same, sending the signal (SIGTERM, SIGKILL...) once `when` (asked every few
// milliseconds while the program runs) says so.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         int signalNumber, const std::function<bool()>& when);

}  // namespace quill::test
