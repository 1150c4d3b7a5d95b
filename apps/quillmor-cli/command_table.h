#pragma once
// The commands of the command-line program as one table: each command's name, the options it
// takes, its help and what runs it. The help of the program and of each command, and the
// check of a command line, are all read from it.

#include <span>
#include <string>
#include <string_view>

#include "commands.h"

namespace quill::cli {

struct CommandSpec {
    std::string_view name;
    // What follows the name in a usage line, as the help prints it (its second line, when
    // there is one, indented by ten spaces).
    std::string_view synopsis;
    // The lines under the usage, indented by six spaces, each ending in a line break.
    std::string_view help;
    // The options the command takes besides the program's own (--home, --proxy, --help).
    std::span<const std::string_view> options;
    // Whether the command line gives what the command needs, and nothing that contradicts
    // itself; the whole help goes to standard error when it does not.
    bool (*complete)(const Arguments& args);
    int (*run)(const Arguments& args);
    // One word after the options that is not one: add's address.
    bool takesAddress = false;
};

std::span<const CommandSpec> commandTable();
// nullptr for a name the table does not have.
const CommandSpec* findCommand(std::string_view name);
bool takesOption(const CommandSpec& command, std::string_view option);

// The program's whole --help, and the help of one command.
std::string programHelp();
std::string commandHelp(const CommandSpec& command);

}  // namespace quill::cli
