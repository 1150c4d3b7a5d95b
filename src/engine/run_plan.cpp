#include "engine/run_plan.h"

#include <filesystem>

#include "common/file_replace.h"
#include "common/native_path.h"
#include "engine/journal_expectation.h"
#include "engine/picture_file.h"
#include "settings/run_settings_check.h"

namespace quill {
namespace {

// What stands at the target's paths, before anything is made.
std::optional<Problem> targetProblem(const OutputTarget& target) {
    if (target.csvPath.empty()) {
        return Problem{ProblemCode::CsvPathMissing, {}};
    }
    // A folder where the file belongs would fail only at the end of a long run, with every
    // picture already downloaded.
    std::error_code error;
    if (std::filesystem::is_directory(nativePath(target.csvPath), error)) {
        return Problem{ProblemCode::CsvPathIsFolder, target.csvPath};
    }
    if (replaceableTarget(target.csvPath).empty()) {
        return Problem{ProblemCode::PathNotRegularFile, target.csvPath};
    }
    // The journal is the program's own file: a link there would have another file written.
    const std::string journalFile = journalPath(target.csvPath);
    const std::filesystem::file_status journalStatus =
        std::filesystem::symlink_status(nativePath(journalFile), error);
    if (std::filesystem::exists(journalStatus) &&
        !std::filesystem::is_regular_file(journalStatus)) {
        return Problem{ProblemCode::PathNotRegularFile, journalFile};
    }
    return std::nullopt;
}

// The folders of the path that do not exist yet, deepest first.
std::vector<std::string> missingFolders(std::string folder) {
    std::vector<std::string> missing;
    std::error_code error;
    while (!folder.empty() && !std::filesystem::exists(nativePath(folder), error)) {
        missing.push_back(folder);
        const std::size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash == 0) {
            break;
        }
        folder.resize(slash);
    }
    return missing;
}

PlannedRun refused(Problem problem) {
    return {std::nullopt, std::move(problem)};
}

}  // namespace

PlannedRun planRun(ItemList& list, const OptionsValues& options, const OutputTarget& target) {
    if (list.size() == 0) {
        return {};
    }
    if (auto problem = checkRunSettings(options)) {
        return refused(std::move(*problem));
    }
    if (auto problem = targetProblem(target)) {
        return refused(std::move(*problem));
    }
    // Without its folder every picture and then the CSV file would fail at the end of a long
    // run; a CSV path in a folder not made yet gets it made, before the lock that lies there.
    std::vector<std::string> made = missingFolders(target.pictureFolder);
    if (!createFolderWithParents(target.pictureFolder)) {
        return refused({ProblemCode::PictureFolderUnmakeable, target.pictureFolder});
    }
    RunPlan plan;
    plan.madeFolders = std::move(made);
    // Two runs into one file would leave one run's rows and the other's pictures.
    plan.lock = FileLock(target.csvPath);
    if (plan.lock.busy() || plan.lock.outcome() != FileLock::Outcome::Held) {
        const ProblemCode code =
            plan.lock.busy() ? ProblemCode::OutputInUse : ProblemCode::OutputUnlockable;
        std::optional<RunPlan> refusedPlan(std::move(plan));
        abandonPlan(refusedPlan);
        return refused({code, target.csvPath});
    }
    // Under the lock: what a killed run's final writes left is no other's work in progress.
    for (const std::string& path :
         {target.csvPath, journalPath(target.csvPath), besideCsv(target.csvPath, ".failed.txt")}) {
        removeLeftoverTemporaries(path);
    }
    plan.target = target;
    plan.version = outputVersionOf(options.pendingOutputVersion);
    plan.options = options;
    plan.options.pendingOutputVersion = versionNumber(plan.version);
    plan.options.outputVersion = versionNumber(plan.version);
    plan.rows = HeldRows(list);
    if (plan.rows.count() == 0) {
        return {};  // emptied meanwhile
    }
    // The held rows' items, read where they lie (no copy of the rows).
    RunItems items = runItemsOf(list, plan.rows.count(), plan.options, target);
    plan.journal = std::move(items.journal);
    plan.positions = std::move(items.positions);
    plan.repeats = items.repeats;
    plan.existing = inspectExistingCsv(target.csvPath);
    plan.journalFile = journalPath(target.csvPath);
    plan.found.total = plan.total();
    plan.found.path = plan.journalFile;
    const JournalScan scan = scanJournal(plan.journalFile, plan.journal);
    if (scan.sameRun && scan.usableRows > 0) {
        plan.found.kind = JournalState::Kind::Matching;
        plan.found.done = scan.usableRows;
        plan.ignoredLines = scan.ignoredLines;
        plan.leftRows = scan.leftRows;
        plan.compact =
            scan.ignoredLines > 0 || scan.leftRows > 0 || scan.headerItems != plan.total();
        plan.journaledItems = scan.done;
    } else if (scan.present && scan.rowLines > 0) {
        plan.found.kind = JournalState::Kind::OtherRun;
        plan.found.done = scan.rowLines;
    }
    return {std::move(plan), std::nullopt};
}

void abandonPlan(std::optional<RunPlan>& plan) {
    if (!plan) {
        return;
    }
    const std::vector<std::string> made = std::move(plan->madeFolders);
    plan.reset();  // the lock file lies in one of them
    for (const std::string& folder : made) {
        std::error_code error;
        std::filesystem::remove(nativePath(folder), error);  // a folder with files stays
    }
}

std::optional<Problem> checkCsvWrite(const RunPlan& plan) {
    if (!plan.existing.hasRows) {
        return std::nullopt;
    }
    if (plan.write == CsvWrite::Ask) {
        return Problem{ProblemCode::CsvHasRows, plan.target.csvPath};
    }
    if (plan.write == CsvWrite::Append && !plan.existing.version) {
        return Problem{ProblemCode::CsvNotAssistant, plan.target.csvPath};
    }
    if (plan.write == CsvWrite::Append && plan.existing.version != plan.version) {
        return Problem{ProblemCode::CsvVersionDiffers, plan.target.csvPath};
    }
    return std::nullopt;
}

std::optional<Problem> decideJournal(RunPlan& plan, RunStart how) {
    const bool matching = plan.found.kind == JournalState::Kind::Matching;
    // Another list's rows would land in this list's file; only the user may drop them.
    if (how == RunStart::Continue && plan.found.kind == JournalState::Kind::OtherRun) {
        return Problem{ProblemCode::JournalOfOtherRun, plan.journalFile};
    }
    plan.resume = how == RunStart::Continue && matching;
    plan.journaledBefore = plan.resume ? plan.found.done : 0;
    if (!plan.resume) {
        plan.ignoredLines = 0;
        plan.leftRows = 0;
        plan.compact = false;
    }
    plan.pending.clear();
    for (int i = 1; i <= plan.total(); ++i) {
        if (!plan.resume || !plan.journaledItems[static_cast<std::size_t>(i - 1)]) {
            plan.pending.push_back(i);
        }
    }
    return std::nullopt;
}

}  // namespace quill
