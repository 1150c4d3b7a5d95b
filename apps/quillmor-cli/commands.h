#pragma once
// The commands of the command-line program. Each returns the process's exit status.

#include <optional>
#include <string>

#include "settings/options.h"
#include "texts/user_texts.h"
#include "web/proxy_choice.h"

namespace quill {
class Session;
}

namespace quill::cli {

struct Arguments {
    std::string home;     // --home DIR as given (UTF-8); empty: the program's folder
    std::string command;  // collect, add, xlsx, pack, sync
    std::string list;     // --list FILE, GBK, absolute
    std::string out;      // --out FILE, GBK, absolute
    std::string mode;     // --mode item|list|shop
    std::string address;  // the address of "add"

    // --restart: discard the output's journal instead of continuing it.
    bool restart = false;
    // --continue-anyway: continue a journal of an earlier release, which recorded no
    // settings, with the settings of this run.
    bool continueAnyway = false;
    // An existing CSV file with rows: --append adds this run's rows to it (an item's earlier
    // row gives way), --replace writes this run's alone. Without either it is refused.
    bool append = false;
    bool replace = false;
    // collect: where the description pictures will be found, for this run only.
    bool wine = false;          // --wine
    std::string windowsFolder;  // --windows-folder DIR, GBK as given
    // --proxy URL|none|system: the proxy of this run, in place of options.ini's.
    std::optional<ProxyChoice> proxy;
    std::string proxyGiven;  // as typed (UTF-8), for the retry's command
};

// Exit statuses.
constexpr int kOk = 0;
constexpr int kItemsFailed = 2;  // the run ended, but some items were not copied
constexpr int kUsage = 64;
constexpr int kNoInput = 66;    // the list cannot be read, or gives no rows
constexpr int kProxyDown = 68;  // the proxy takes no connection
constexpr int kNoCredentials = 69;
// The run's first items all failed for one cause of the connection: it stopped, journal kept.
constexpr int kConnectionFailing = 69;
constexpr int kCannotWrite = 73;
constexpr int kBusy = 75;  // another run or writer holds the file
constexpr int kNothingAdded = 65;
constexpr int kInterrupted = 130;

int collect(const Arguments& args);
int add(const Arguments& args);
int xlsx(const Arguments& args);
int pack(const Arguments& args);
int sync(const Arguments& args);

// Puts --wine or --windows-folder into the options of this run (never saved).
void overrideReferences(Options& options, const Arguments& args);

// Puts --proxy in force, when given (after the session has read options.ini's), and checks
// that the proxy answers: the message and kProxyDown when it does not, else 0.
int useProxy(Session& session, const Arguments& args);

// The command that retries the failed items of a collect into its CSV file (GBK), and where
// its proxy comes from.
struct RetryCommand {
    std::string text;
    RetryProxy proxy = RetryProxy::AsPrinted;
};
RetryCommand retryCommand(const Arguments& args, const std::string& failedList,
                          const std::string& csvPath);

// A path made absolute against the working folder (GBK in, GBK out).
std::string absolutePath(const std::string& gbkPath);
// The same for a native (UTF-8) path.
std::string absoluteNativePath(const std::string& path);

}  // namespace quill::cli
