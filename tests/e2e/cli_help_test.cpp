// The command line's words come from one table: the program's help, each command's own, the
// README's usage lines, and what a line that the table does not allow ends in.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

// Runs the built command-line program and checks its help and its usage errors as plain text.
// helpCommands turns the command section of the program's help into pairs of name and synopsis.
// The first test holds each pair against that command's own help and against the README, so a
// change of wording in one place alone fails. The second test runs argument lines that must be
// refused.
struct Usage {
    std::string name;
    std::string synopsis;  // its wrapped lines joined by one space
};

// The commands as the program's help lists them.
std::vector<Usage> helpCommands(const std::string& help) {
    std::vector<Usage> commands;
    bool inCommands = false;
    std::size_t at = 0;
    while (at < help.size()) {
        const std::size_t end = help.find('\n', at);
        const std::string line = help.substr(at, end - at);
        // A last line without a line break gives npos, and npos + 1 would wrap to 0 and start the
        // loop again from the top.
        at = end == std::string::npos ? help.size() : end + 1;
        if (line == "Commands:") {
            inCommands = true;
        } else if (inCommands && line.empty()) {
            // The blank line ends the section, so indented lines further down are not taken for
            // commands.
            break;
        } else if (inCommands && line.starts_with("  ") && line[2] != ' ') {
            // The name runs from column 2 to the next space: in "  pack --out FILE" the space is
            // at 6, so the name is "pack" and the synopsis starts at 7.
            const std::size_t space = line.find(' ', 2);
            commands.push_back({line.substr(2, space - 2), line.substr(space + 1)});
        } else if (inCommands && line.starts_with("          ") && line[10] != ' ') {
            // Ten spaces mark a wrapped synopsis. It belongs to the command read last, so a
            // command line must have come before it.
            commands.back().synopsis += " " + line.substr(10);
        }
    }
    return commands;
}

TEST(CliHelp, EveryCommandsHelpAndTheReadmeSayWhatTheProgramsHelpSays) {
    const auto help = test::runProgram(QUILLMOR_CLI_BIN, {"--help"});
    ASSERT_EQ(help.exitStatus, 0);
    const std::vector<Usage> commands = helpCommands(help.out);
    ASSERT_EQ(commands.size(), 5u) << help.out;
    const std::string readme = test::readFile(
        (std::filesystem::path(QUILLMOR_TEST_DATA).parent_path().parent_path() / "README.md")
            .string());
    ASSERT_FALSE(readme.empty());
    for (const Usage& command : commands) {
        const auto own = test::runProgram(QUILLMOR_CLI_BIN, {command.name, "--help"});
        EXPECT_EQ(own.exitStatus, 0) << command.name;
        const std::string usage = "Usage: quillmor-cli [--home DIR] [--proxy URL|none|system] " +
                                  command.name + " " + command.synopsis + "\n";
        // The command's own help wraps at the same ten spaces, so it is joined the same way first.
        // Only the opening is compared, but the line break that ends usage makes the whole
        // synopsis count.
        EXPECT_EQ(std::regex_replace(own.out, std::regex("\n {10}"), " ").substr(0, usage.size()),
                  usage);
        const std::string line = "[--home DIR] " + command.name + " " + command.synopsis;
        EXPECT_NE(readme.find("quillmor-cli " + line), std::string::npos) << line;
    }
}

TEST(CliHelp, ALineTheTableDoesNotAllowEndsInUsage) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;  // what standard error opens with
    };
    const std::vector<Case> cases{
        {{}, "Usage: quillmor-cli"},
        {{"frob"}, "Usage: quillmor-cli"},
        {{"pack", "--bogus"}, "unknown argument: --bogus"},
        {{"pack", "--out", "a.csv", "b.csv"}, "unknown argument: b.csv"},
        {{"pack", "--out"}, "--out needs a value"},
        {{"pack", "--out", "a.csv", "--restart"}, "Usage: quillmor-cli"},
        {{"sync", "--out", "a.csv", "--list", "l.txt"}, "Usage: quillmor-cli"},
        {{"collect", "--list", "l.txt", "--out", "a.csv", "--append", "--replace"},
         "Usage: quillmor-cli"},
        {{"collect", "--list", "l.txt", "--out", "a.csv", "--wine", "--windows-folder", "D:\\"},
         "Usage: quillmor-cli"},
        {{"collect", "--list", "l.txt", "--out", "a.csv", "--restart", "--continue-anyway"},
         "Usage: quillmor-cli"},
        {{"add", "--mode", "item", "--list", "l.txt"}, "Usage: quillmor-cli"},
        {{"--proxy", "ftp://x", "pack", "--out", "a.csv"}, "--proxy takes none, system"},
    };
    test::TempFolder home;
    for (const Case& c : cases) {
        // The temporary home goes in front of every case, so the empty case still tests a line
        // without a command.
        std::vector<std::string> arguments{"--home", home.path()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = test::runProgram(QUILLMOR_CLI_BIN, arguments);
        // 64 is EX_USAGE of sysexits.h.
        EXPECT_EQ(result.exitStatus, 64) << c.err;
        EXPECT_TRUE(result.err.starts_with(c.err)) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

}  // namespace
}  // namespace quill
