// quillmor-cli add and xlsx: list intake and the spreadsheet, and the shared helpers.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

#include "commands.h"
#include "common/file_lock.h"
#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "common/program_folder.h"
#include "engine/journal_file.h"
#include "intake/list_file.h"
#include "intake/spreadsheet.h"
#include "session/session.h"
#include "terminal.h"
#include "texts/user_texts.h"
#include "web/transfer_settings.h"

namespace quill::cli {

std::string absoluteNativePath(const std::string& path) {
    if (path.starts_with("/")) {
        return path;
    }
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) {
        return path;
    }
    return std::string(cwd) + "/" + path;
}

std::string absolutePath(const std::string& gbk) {
    return gbkPath(absoluteNativePath(nativePath(gbk)));
}

namespace {

// The exit status for an append's outcome (0 when done), with its message.
int appendStatus(ListAppend outcome, const std::string& list) {
    switch (outcome) {
        case ListAppend::Done:
            return kOk;
        case ListAppend::Unreadable:
            printError(userText(Problem{ProblemCode::ListUnreadable, list}).text);
            return kNoInput;
        case ListAppend::NotText:
            printError(userText(Problem{ProblemCode::ListHasNoItems, list}).text);
            return kNoInput;
        case ListAppend::Unwritable:
            break;
    }
    printError(userText(Problem{ProblemCode::ListExportFailed, list}).text);
    return kCannotWrite;
}

}  // namespace

int useProxy(Session& session, const Arguments& args) {
    if (args.proxy) {
        session.useProxy(*args.proxy);
    }
    if (const std::optional<Problem> down = session.proxyProblem()) {
        printError(userText(*down).text);
        return kProxyDown;
    }
    return kOk;
}

int add(const Arguments& args) {
    IntakeMode mode = IntakeMode::None;
    if (args.mode == "item") {
        mode = IntakeMode::Item;
    } else if (args.mode == "list") {
        mode = IntakeMode::List;
    } else if (args.mode == "shop") {
        mode = IntakeMode::Shop;
    } else {
        printError("--mode must be item, list or shop");
        return kUsage;
    }
    // A list named as a journal would be taken for a run's, and removed with it.
    if (isJournalName(args.list)) {
        printError(userText(Problem{ProblemCode::JournalNameRefused, args.list}).text);
        return kUsage;
    }
    // One writer per list: a second add would interleave its rows with this one's.
    FileLock lock(args.list);
    if (lock.busy()) {
        printError(userText(Problem{ProblemCode::ListInUse, args.list}).text);
        return kBusy;
    }
    // Checked before the walk: a list the rows cannot be added to is said at once.
    if (const int status = appendStatus(appendListFile(args.list, {}), args.list)) {
        return status;
    }
    // The list's own rows first: an item it holds is not added again.
    const ListFileContent listed = readListFile(args.list);
    Session session(resolveProgramFolder(args.home));
    if (const int status = useProxy(session, args)) {
        return status;
    }
    (void)session.itemList().replaceAll(listed.rows);
    const std::size_t before = session.itemList().size();
    // Ctrl-C stops the walk; what it read is still added.
    watchInterrupts(session.tasks(), [&session] { session.stopAdding(); });
    TerminalLog terminal;
    session.log().addListener(&terminal);
    std::mutex endMutex;
    IntakeEnd end;
    session.intake().addToList(args.address, mode, {}, [&](const IntakeEnd& over) {
        std::lock_guard lock(endMutex);
        end = over;
    });
    session.intake().waitForWalks();
    session.log().removeListener(&terminal);
    terminal.drain();

    std::vector<ItemListRow> rows = session.itemList().rows();
    const std::vector<ItemListRow> added(rows.begin() + static_cast<std::ptrdiff_t>(before),
                                         rows.end());
    std::lock_guard endLock(endMutex);
    if (added.empty() && end.skipped == 0 && !interrupted()) {
        return end.mayBeShort() ? kItemsFailed : kNothingAdded;
    }
    if (const int status = appendStatus(appendListFile(args.list, added), args.list)) {
        return status;
    }
    std::printf("%zu\n", added.size());
    if (interrupted()) {
        return kInterrupted;
    }
    return end.mayBeShort() ? kItemsFailed : kOk;
}

int xlsx(const Arguments& args) {
    const ListFileContent list = readListFile(args.list);
    if (!list.readable) {
        printError(userText(Problem{ProblemCode::ListUnreadable, args.list}).text);
        return kNoInput;
    }
    const std::string path = spreadsheetPath(resolveProgramFolder(args.home));
    if (!writeSpreadsheet(path, list.rows)) {
        printError(userText(Problem{ProblemCode::SpreadsheetUnwritable, path}).text);
        return kCannotWrite;
    }
    std::printf("%s\n", gbkToUtf8(path).c_str());
    return kOk;
}

}  // namespace quill::cli
