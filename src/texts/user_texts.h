#pragma once
// The user's words: every message text and caption the two programs show, in one table, so
// that a message is written once. The core reports codes and details; the desktop program
// shows these in message boxes, the command-line program prints their texts. GBK.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/problem.h"
#include "web/transfer_outcome.h"

namespace quill {

struct UserText {
    std::string text;
    std::string caption;
};

UserText userText(const Problem& problem);

// What is not a fault but is told all the same.
enum class Notice {
    OptionsSaved,
    ListExported,
    VendorPageUnavailable,  // shown in place of a news or help page that did not come
    RowsWaitForNextRun,     // a log line: rows added while a run goes are not in it
    ListMayBeShort,         // a walk's page failed after every try
    HiddenInTray,           // the first close that hid the window in the notification area
};
UserText userText(Notice notice);

// The start-up failure without credentials, with its cause: nothing came from `source` (the
// vendor server's address, or the file), what came was no key list, or every key in it
// lacked its key or secret.
// transfer: the server's, whose end names the cause when it tells more (texts/credential_cause.h).
UserText noCredentialsText(const std::string& source, bool nothingRead, int incompleteKeys,
                           const std::optional<TransferOutcome>& transfer = std::nullopt);

// What the desktop could not open for want of a program: a web page (the browser), the
// spreadsheet file, a folder. `where` is the address or path, for the seller to open by hand.
enum class OpenTarget { WebPage, Instructions, Spreadsheet, Folder, SyncReport };
UserText notOpenedText(OpenTarget target, const std::string& where);

// Under the exit question while a run goes: which run, how far, and that its work is kept.
UserText runGoingExitNote(const std::string& csvPath, int done, int total);
// Under the exit question while a finished run writes its CSV file; then while the exit waits.
UserText csvWritingExitNote(const std::string& csvPath);
UserText csvWaitExitNote(const std::string& csvPath);

// The package has been written: where, and what to do with it. thisComputerOnly: the CSV
// file's picture references name this computer's folders ("本机路径", Wine), which another
// computer does not have.
UserText packageWrittenText(const std::string& path, bool thisComputerOnly = false);

// Where the retry's proxy comes from, when it takes one.
enum class RetryProxy {
    AsPrinted,        // none, or the command's --proxy whole
    PasswordLeftOut,  // the command's --proxy without the password given
    FromOptions,      // options.ini's (detail: its path)
};

// After a run with failures: how many, the list file that retries them, and the command that
// adds the retried items to the CSV file, with a word on its proxy.
UserText failedListText(int failures, const std::string& path, const std::string& command,
                        RetryProxy proxy = RetryProxy::AsPrinted,
                        const std::string& optionsPath = {});

// A question with its buttons, from the one that goes on to the one that cancels.
struct UserQuestion {
    std::string text;
    std::string caption;
    std::vector<std::string> buttons;
};

// Before a start that would continue a journal: the items it holds of the list's. Buttons:
// continue, restart, cancel.
UserQuestion resumeQuestion(int done, int total);

// Before a start into a CSV file that holds rows. Buttons: append, replace, cancel; for a
// file the program named itself: append, a new file, cancel.
UserQuestion csvHasRowsQuestion(const std::string& path, bool namedByProgram = false);
// At start-up, and at a start while the path shown has no journal: an earlier run's unfinished
// work, by its CSV file's name. Buttons: continue, do not continue.
UserQuestion unfinishedRunQuestion(const std::string& csvPath, int done, int total);
// After choosing to continue it: what to do next.
UserText unfinishedRunChosenText(const std::string& csvPath);
// The same for a file of the other version, which rows cannot join, or (assistantCsv false)
// a file that is no CSV file of either version. Buttons: replace, another name, cancel.
UserQuestion csvOtherVersionQuestion(const std::string& path, bool assistantCsv = true);

// At start-up, when no keys came through the proxy `proxy` (as shown): start without it?
// Buttons: retry directly, quit.
// transfer: how the fetch ended, named in place of the likely causes when it tells more.
UserQuestion directStartQuestion(const std::string& source, const std::string& proxy,
                                 const std::optional<TransferOutcome>& transfer = std::nullopt);

// A run stopped for a cause of the connection (ProblemCode::ConnectionFailing's text).
// Buttons: open the settings page, close.
UserQuestion connectionFailingQuestion(const std::string& cause);

// "清空" of more rows than the list shows at once. Buttons: clear, cancel.
UserQuestion clearListQuestion(std::size_t rows);
// "导入" while the list holds rows: replace them with the file's or add the file's to them.
// Buttons: replace, add, cancel.
UserQuestion importQuestion(std::size_t rows);

// The outcome of reading a list file for the user: unreadable, or imported with the number
// of lines skipped and, when added to the list, of its items that were listed already.
UserText listImportedText(bool readable, int skippedLines, std::size_t alreadyListed = 0);

}  // namespace quill
