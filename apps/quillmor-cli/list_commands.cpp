// quillmor-cli add and xlsx: list intake and the spreadsheet, and the shared helpers.

#include <climits>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "commands.h"
#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "common/program_folder.h"
#include "intake/list_file.h"
#include "intake/spreadsheet.h"
#include "session/session.h"
#include "terminal.h"
#include "texts/user_texts.h"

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
    ListFileContent existing = readListFile(args.list);
    if (existing.readable && existing.skippedLines > 0) {
        printError(listImportedText(existing.readable, existing.skippedLines).text);
    }
    Session session(resolveProgramFolder(args.home));
    TerminalLog terminal;
    session.log().addListener(&terminal);
    session.intake().addToList(args.address, mode);
    session.intake().waitForWalks();
    session.log().removeListener(&terminal);

    const std::vector<ItemListRow> added = session.itemList().rows();
    if (added.empty()) {
        return kNothingAdded;
    }
    std::vector<ItemListRow> all = std::move(existing.rows);
    all.insert(all.end(), added.begin(), added.end());
    if (!writeListFile(args.list, all)) {
        printError(userText(Problem{ProblemCode::ListExportFailed, args.list}).text);
        return kCannotWrite;
    }
    std::printf("%zu\n", added.size());
    return kOk;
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
