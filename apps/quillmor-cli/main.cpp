// quillmor-cli: the command-line front end of Quillmor.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_table.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "settings/proxy_setting.h"
#include "terminal.h"
#include "texts/user_texts.h"

namespace {

using quill::cli::Arguments;

// Where an option's value goes. list, out and home stay as given here: they are checked and
// made GBK below, as the desktop program resolves them, from the bytes given.
struct ValueOption {
    std::string_view name;
    std::string Arguments::*field;
    bool asGbk;
};
constexpr ValueOption kValueOptions[] = {
    {"--home", &Arguments::home, false},
    {"--list", &Arguments::list, false},
    {"--out", &Arguments::out, false},
    {"--mode", &Arguments::mode, true},
    {"--windows-folder", &Arguments::windowsFolder, true},
};

struct FlagOption {
    std::string_view name;
    bool Arguments::*field;
};
constexpr FlagOption kFlagOptions[] = {
    {"--restart", &Arguments::restart}, {"--continue-anyway", &Arguments::continueAnyway},
    {"--append", &Arguments::append},   {"--replace", &Arguments::replace},
    {"--wine", &Arguments::wine},
};

// The program's own options, which every command takes.
bool programOption(std::string_view option) {
    return option == "--home" || option == "--proxy";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quill::cli;
    // A reader that leaves (`| head`) must not end a run: its files are the work, the log only
    // tells of it.
    std::signal(SIGPIPE, SIG_IGN);
    Arguments args;
    std::vector<std::string_view> given;  // the options, to check against the command's
    const CommandSpec* command = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs((command ? commandHelp(*command) : programHelp()).c_str(), stdout);
            return kOk;
        }
        if (arg == "--version") {
            std::printf("quillmor-cli %s\n", QUILLMOR_VERSION);
            return kOk;
        }
        const auto valueOption = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                              [&](const ValueOption& o) { return o.name == arg; });
        const auto flagOption = std::find_if(std::begin(kFlagOptions), std::end(kFlagOptions),
                                             [&](const FlagOption& o) { return o.name == arg; });
        const bool valueNeeded = valueOption != std::end(kValueOptions) || arg == "--proxy";
        if (valueNeeded && i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", argv[i]);
            return kUsage;
        }
        if (valueOption != std::end(kValueOptions)) {
            ++i;
            args.*(valueOption->field) = valueOption->asGbk ? quill::gbkPath(argv[i]) : argv[i];
            given.push_back(valueOption->name);
        } else if (flagOption != std::end(kFlagOptions)) {
            args.*(flagOption->field) = true;
            given.push_back(flagOption->name);
        } else if (arg == "--proxy") {
            args.proxyGiven = argv[++i];
            args.proxy = quill::proxyFromArgument(argv[i]);
            if (!args.proxy) {
                // Not echoed: the address may carry a password.
                std::fputs(
                    "--proxy takes none, system or a proxy address such as "
                    "http://127.0.0.1:8080 or socks5h://127.0.0.1:1080\n",
                    stderr);
                return kUsage;
            }
        } else if (args.command.empty() && !arg.starts_with("--")) {
            args.command = arg;
            command = findCommand(arg);
        } else if (command && command->takesAddress && args.address.empty() &&
                   !arg.starts_with("--")) {
            args.address = quill::gbkPath(argv[i]);
        } else {
            std::fprintf(stderr, "unknown argument: %s\n\n%s", argv[i], programHelp().c_str());
            return kUsage;
        }
    }
    // A path GBK cannot hold would name another file ("?" for each such character) in the
    // core, where paths are GBK like every text.
    for (std::string* path : {&args.list, &args.out}) {
        if (path->empty()) {
            continue;
        }
        const std::optional<std::string> exact = quill::exactGbk(absoluteNativePath(*path));
        if (!exact) {
            printError(
                quill::userText({quill::ProblemCode::PathNotGbk, quill::utf8ToGbk(*path)}).text);
            return kUsage;
        }
        *path = *exact;
    }
    if (!args.home.empty() && !quill::exactGbk(args.home)) {
        printError(
            quill::userText({quill::ProblemCode::PathNotGbk, quill::utf8ToGbk(args.home)}).text);
        return kUsage;
    }
    // A command takes its own options and the program's, and needs what its table row says.
    const bool optionsFit = command && std::all_of(given.begin(), given.end(), [&](auto option) {
                                return programOption(option) || takesOption(*command, option);
                            });
    if (!optionsFit || !command->complete(args)) {
        std::fputs(programHelp().c_str(), stderr);
        return kUsage;
    }
    return command->run(args);
}
