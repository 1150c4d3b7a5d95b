// quillmor-cli: the command-line front end of Quillmor.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "commands.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "settings/proxy_setting.h"
#include "terminal.h"
#include "texts/user_texts.h"

namespace {

constexpr const char* kHelp = R"(Usage: quillmor-cli [--home DIR] COMMAND [OPTIONS]

Copies Taobao and Tmall items into a Taobao Assistant CSV file, from the command line.

Commands:
  collect --list LIST --out CSV [--append | --replace] [--restart | --continue-anyway]
          [--wine | --windows-folder DIR]
      Copies every item of the list file LIST into CSV, with the pictures in a folder named
      after it. The log goes to standard output; progress to standard error on a terminal.
      Ctrl-C (or SIGTERM) stops the run and writes nothing more; the items copied so far stay
      in CSV.journal, and the next collect of the same list into CSV continues from there.
      --restart discards that journal and copies the whole list again. A journal whose rows
      were made with other settings (price, stock, replacements, pictures, picture place,
      version) is not continued: set them back, or --restart. One written by an earlier
      release, which does not name its settings, continues only with --continue-anyway
      (the settings now are the same as then) or starts again with --restart. A CSV that already
      holds rows is left alone unless --append (this run's rows are added; an item already
      in it gets its new row) or --replace (it holds this run's rows alone). The description's
      pictures are referenced as options.ini says ("下载配置"), or for this run:
        --wine                for Taobao Assistant under Wine on this computer (Z:\...)
        --windows-folder DIR  for Windows, where the CSV file will sit there (D:\淘宝\)
  sync --out CSV [--restart]
      Brings the prices, the stock and the SKUs' prices and quantities of every item in CSV
      up to date from the marketplace (price and stock settings as options.ini says); every
      other byte of CSV stays. Items gone or off sale get stock 0; items whose SKUs changed
      are left as they were. CSV's name with .sync.csv lists what changed. Ctrl-C leaves CSV
      untouched; the next sync continues, --restart reads every item again.
  pack --out CSV
      Writes CSV's name with .zip: the CSV file and its picture folder, to carry to the
      computer with Taobao Assistant.
  add --mode item|list|shop --list LIST ADDRESS
      Reads one item page, one shop category or a whole shop and appends its items to the
      list file LIST (created when missing).
  xlsx --list LIST
      Writes the list as the spreadsheet temp.xlsx in the program's folder and prints its path.

Options:
  --proxy URL|none|system
               for this run: requests through the proxy URL (http://HOST:PORT,
               socks5://HOST:PORT or socks5h://HOST:PORT, with USER:PASSWORD@ before HOST
               when it asks for them), directly, or as the environment's http_proxy,
               https_proxy, all_proxy and no_proxy say; otherwise as options.ini says
               ("网络代理" on the settings page)
  --home DIR   use DIR instead of the program's folder: the executable's, or
               ~/.local/share/quillmor for an installed copy (options/options.ini,
               options/endpoints.ini, options/app2.xml, temp.xlsx)
  --help       show this text
  --version    show the program's version

List files are GBK text, one item per line: name||id||price||address.
)";

}  // namespace

int main(int argc, char** argv) {
    using namespace quill::cli;
    // A reader that leaves (`| head`) must not end a run: its files are the work, the log only
    // tells of it.
    std::signal(SIGPIPE, SIG_IGN);
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                return false;
            }
            into = quill::gbkPath(argv[++i]);
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return kOk;
        }
        if (arg == "--version") {
            std::printf("quillmor-cli %s\n", QUILLMOR_VERSION);
            return kOk;
        }
        bool ok = true;
        if (arg == "--home") {
            // Resolved as the desktop program resolves it, from the bytes given.
            ok = value(args.home);
            args.home = ok ? argv[i] : "";
        } else if (arg == "--list") {
            ok = value(args.list);
            args.list = ok ? argv[i] : "";  // checked below
        } else if (arg == "--out") {
            ok = value(args.out);
            args.out = ok ? argv[i] : "";
        } else if (arg == "--restart") {
            args.restart = true;
        } else if (arg == "--continue-anyway") {
            args.continueAnyway = true;
        } else if (arg == "--append") {
            args.append = true;
        } else if (arg == "--replace") {
            args.replace = true;
        } else if (arg == "--mode") {
            ok = value(args.mode);
        } else if (arg == "--wine") {
            args.wine = true;
        } else if (arg == "--windows-folder") {
            ok = value(args.windowsFolder);
        } else if (arg == "--proxy") {
            std::string given;
            ok = value(given);
            args.proxy = ok ? quill::proxyFromArgument(argv[i]) : std::nullopt;
            args.proxyGiven = ok ? argv[i] : "";
            if (ok && !args.proxy) {
                // Not echoed: the address may carry a password.
                std::fputs(
                    "--proxy takes none, system or a proxy address such as "
                    "http://127.0.0.1:8080 or socks5h://127.0.0.1:1080\n",
                    stderr);
                return kUsage;
            }
        } else if (args.command.empty() && arg.rfind("--", 0) != 0) {
            args.command = arg;
        } else if (args.command == "add" && args.address.empty() && arg.rfind("--", 0) != 0) {
            args.address = quill::gbkPath(arg);
        } else {
            std::fprintf(stderr, "unknown argument: %s\n\n%s", arg.c_str(), kHelp);
            return kUsage;
        }
        if (!ok) {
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
    // Two places for one folder of pictures: the command line cannot mean both.
    const bool referencesGiven = args.wine || !args.windowsFolder.empty();
    if (referencesGiven &&
        (args.command != "collect" || (args.wine && !args.windowsFolder.empty()))) {
        std::fputs(kHelp, stderr);
        return kUsage;
    }
    if (args.restart && args.continueAnyway) {
        std::fputs(kHelp, stderr);
        return kUsage;
    }
    if ((args.append || args.replace) &&
        (args.command != "collect" || (args.append && args.replace))) {
        std::fputs(kHelp, stderr);
        return kUsage;
    }
    if (args.command == "collect" && !args.list.empty() && !args.out.empty()) {
        return collect(args);
    }
    if (args.command == "add" && !args.list.empty() && !args.mode.empty() &&
        !args.address.empty()) {
        return add(args);
    }
    if (args.command == "xlsx" && !args.list.empty()) {
        return xlsx(args);
    }
    if (args.command == "sync" && !args.out.empty() && args.list.empty()) {
        return sync(args);
    }
    if (args.command == "pack" && !args.out.empty()) {
        return pack(args);
    }
    std::fputs(kHelp, stderr);
    return kUsage;
}
