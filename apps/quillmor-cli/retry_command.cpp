// The command that retries a collect's failed items, as the seller pastes it into a shell:
// every option the run needed, each word quoted, and never a proxy's password.

#include <algorithm>

#include "commands.h"
#include "common/native_path.h"
#include "common/program_folder.h"

namespace quill::cli {
namespace {

// In single quotes, which keep every byte as it is, "$", backslashes and spaces too (a GBK
// character's second byte is never a quote).
std::string quoted(std::string_view word) {
    std::string text = "'";
    for (char c : word) {
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

// As it is when plain, else quoted.
std::string shellWord(std::string_view word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_./:=@,+%").find(c) != std::string_view::npos;
    });
    return plain ? std::string(word) : quoted(word);
}

// The proxy address with ":password" cut out of its "user:password@"; `cut` says whether
// there was one.
std::string withoutPasswordPart(std::string_view address, bool& cut) {
    const std::size_t scheme = address.find("://");
    const std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t end = std::min(address.find_first_of("/?#", from), address.size());
    const std::size_t at = address.substr(0, end).rfind('@');
    const std::size_t colon = at == std::string_view::npos || at < from
                                  ? std::string_view::npos
                                  : address.substr(from, at - from).find(':');
    cut = colon != std::string_view::npos;
    if (!cut) {
        return std::string(address);
    }
    return std::string(address.substr(0, from + colon)) + std::string(address.substr(at));
}

}  // namespace

RetryCommand retryCommand(const Arguments& args, const std::string& failedList,
                          const std::string& csvPath) {
    RetryCommand command;
    std::string& text = command.text;
    text = "quillmor-cli";
    // Absolute, as the list and the CSV file are: the command works from any folder.
    if (!args.home.empty()) {
        text += " --home " + shellWord(resolveProgramFolder(args.home));
    }
    text +=
        " collect --list " + shellWord(failedList) + " --out " + shellWord(csvPath) + " --append";
    if (args.wine) {
        text += " --wine";
    } else if (!args.windowsFolder.empty()) {
        text += " --windows-folder " + shellWord(args.windowsFolder);
    }
    if (args.proxy) {
        bool cut = false;
        const std::string proxy = withoutPasswordPart(gbkPath(args.proxyGiven), cut);
        // In quotes either way when the seller adds the password back: it may hold "$" or "&".
        text += " --proxy " + (cut ? quoted(proxy) : shellWord(proxy));
        command.proxy = cut ? RetryProxy::PasswordLeftOut : RetryProxy::AsPrinted;
    }
    return command;
}

}  // namespace quill::cli
