/*
 * Holds the table that drives the command line: each row joins a command's name and help texts to
 * the options it takes, a check of the parsed arguments and the function that runs it. main looks
 * a row up by name while it parses, then tests the given options with takesOption, calls the row's
 * complete and only then its run. Both help texts are put together from the same rows, so a new
 * row shows up in them by itself. The table is constant, and callers get pointers and spans into
 * it, not copies.
 */
#include "command_table.h"

#include <algorithm>
#include <array>

namespace quill::cli {
namespace {

// The rows keep spans over these arrays, so they must live as long as the table. The spelling must
// match main's option tables exactly, since takesOption compares whole strings; --home is left out
// because main lets it through for every command.
constexpr std::array<std::string_view, 8> kCollectOptions{
    "--list", "--out",           "--append", "--replace", "--restart", "--continue-anyway",
    "--wine", "--windows-folder"};
constexpr std::array<std::string_view, 2> kSyncOptions{"--out", "--restart"};
constexpr std::array<std::string_view, 1> kOutOnly{"--out"};
constexpr std::array<std::string_view, 2> kAddOptions{"--mode", "--list"};
constexpr std::array<std::string_view, 1> kListOnly{"--list"};

// An empty string counts as not given. For example, --list a --out b --append --replace fails on
// the fourth condition, and main then prints the whole help and returns kUsage without calling
// collect.
bool collectComplete(const Arguments& args) {
    // Two places for one folder of pictures, two fates for one file or journal: the command
    // line cannot mean both.
    return !args.list.empty() && !args.out.empty() && !(args.wine && !args.windowsFolder.empty()) &&
           !(args.append && args.replace) && !(args.restart && args.continueAnyway);
}

bool syncComplete(const Arguments& args) {
    return !args.out.empty();
}

bool packComplete(const Arguments& args) {
    return !args.out.empty();
}

// Only asks that a mode is there; add itself compares it with item, list and shop and has its own
// message for another word.
bool addComplete(const Arguments& args) {
    return !args.list.empty() && !args.mode.empty() && !args.address.empty();
}

bool xlsxComplete(const Arguments& args) {
    return !args.list.empty();
}

// The order here is the order of the help. The array's size must equal the number of rows: with
// fewer rows the rest would be filled with null complete and run pointers. The closing true in
// add's row is takesAddress, which lets main accept a second bare word.
const std::array<CommandSpec, 5> kCommands{{
    {"collect",
     "--list LIST --out CSV [--append | --replace] [--restart | --continue-anyway]\n"
     "          [--wine | --windows-folder DIR]",
     R"(      Copies every item of the list file LIST into CSV, with the pictures in a folder named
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
)",
     kCollectOptions, collectComplete, collect},
    {"sync", "--out CSV [--restart]",
     R"(      Brings the prices, the stock and the SKUs' prices and quantities of every item in CSV
      up to date from the marketplace (price and stock settings as options.ini says); every
      other byte of CSV stays. Items gone or off sale get stock 0; items whose SKUs changed
      are left as they were. CSV's name with .sync.csv lists what changed. Ctrl-C leaves CSV
      untouched; the next sync continues, --restart reads every item again.
)",
     kSyncOptions, syncComplete, sync},
    {"pack", "--out CSV",
     R"(      Writes CSV's name with .zip: the CSV file and its picture folder, to carry to the
      computer with Taobao Assistant.
)",
     kOutOnly, packComplete, pack},
    {"add", "--mode item|list|shop --list LIST ADDRESS",
     R"(      Reads one item page, one shop category or a whole shop and appends its items to the
      list file LIST (created when missing).
)",
     kAddOptions, addComplete, add, true},
    {"xlsx", "--list LIST",
     R"(      Writes the list as the spreadsheet temp.xlsx in the program's folder and prints its path.
)",
     kListOnly, xlsxComplete, xlsx},
}};

constexpr std::string_view kProgramLine =
    "Usage: quillmor-cli [--home DIR] COMMAND [OPTIONS]\n\n"
    "Copies Taobao and Tmall items into a Taobao Assistant CSV file, from the command line.\n\n";

constexpr std::string_view kProgramOptions = R"(Options:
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
)";

// The leading line break makes the blank line after the options, whose text already ends in one.
constexpr std::string_view kListFiles =
    "\nList files are GBK text, one item per line: name||id||price||address.\n";

// Two spaces, "collect" and one space make ten columns, which is why the second line of collect's
// synopsis is indented by ten. Help must end in a line break, or the next command would start on
// its last line.
std::string usageLines(const CommandSpec& command) {
    std::string text = "  ";
    text.append(command.name).append(" ").append(command.synopsis).append("\n");
    return text.append(command.help);
}

}  // namespace

std::span<const CommandSpec> commandTable() {
    return kCommands;
}

// The match is exact and case-sensitive. The pointer leads into the constant table, so main can
// keep it through parsing and the run.
const CommandSpec* findCommand(std::string_view name) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const CommandSpec& c) { return c.name == name; });
    return found == kCommands.end() ? nullptr : &*found;
}

bool takesOption(const CommandSpec& command, std::string_view option) {
    return std::find(command.options.begin(), command.options.end(), option) !=
           command.options.end();
}

std::string programHelp() {
    std::string text(kProgramLine);
    text.append("Commands:\n");
    for (const CommandSpec& command : kCommands) {
        text.append(usageLines(command));
    }
    text.append("\n").append(kProgramOptions).append(kListFiles);
    return text;
}

// Reached when --help follows a known command: "collect --help" comes here, while "--help collect"
// gives the program's help, as main answers the first --help it meets.
std::string commandHelp(const CommandSpec& command) {
    std::string text = "Usage: quillmor-cli [--home DIR] [--proxy URL|none|system] ";
    text.append(command.name).append(" ").append(command.synopsis).append("\n\n");
    text.append(command.help).append("\n").append(kProgramOptions);
    return text;
}

}  // namespace quill::cli
