#include "engine/run_plan.h"

#include <filesystem>

#include "common/file_replace.h"
#include "common/native_path.h"
#include "engine/csv_row.h"
#include "engine/journal_expectation.h"
#include "engine/picture_file.h"
#include "engine/picture_reference.h"
#include "settings/run_settings_check.h"

namespace quill {
namespace {

// What stands at the target's paths, before anything is made.
std::optional<Problem> targetProblem(const OutputTarget& target) {
    if (target.csvPath.empty()) {
        return Problem{ProblemCode::CsvPathMissing, {}};
    }
    // Another run's journal, or the place this one's would be named after.
    if (isJournalName(target.csvPath)) {
        return Problem{ProblemCode::JournalNameRefused, target.csvPath};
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
    // A plain file of the user's that only has the journal's name is never taken for it.
    if (journalFileKind(journalFile) == JournalFileKind::Foreign) {
        return Problem{ProblemCode::JournalPathForeign, journalFile};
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

void takeRows(RunPlan& plan, const JournalScan& scan) {
    plan.found.done = scan.usableRows;
    plan.journalLines.ignored = scan.ignoredLines;
    plan.journalLines.left = scan.leftRows;
    plan.journalLines.untidy =
        scan.ignoredLines > 0 || scan.leftRows > 0 || scan.headerItems != plan.total();
    plan.journaledItems = scan.done;
}

// What the journal at the output path holds for this plan (`found`).
void readJournal(RunPlan& plan) {
    using Kind = JournalState::Kind;
    const JournalScan scan = scanJournal(plan.journalFile, plan.journal);
    if (scan.sameRun && scan.usableRows > 0 &&
        (!scan.recorded || changedSettings(*scan.recorded, plan.journal.settings).empty())) {
        plan.found.kind = scan.recorded ? Kind::Matching : Kind::SettingsUnknown;
        takeRows(plan, scan);
        return;
    }
    if (!scan.present || scan.rowLines == 0) {
        return;
    }
    // Rows of other settings, read as the journal's own settings would have them.
    JournalExpectation then = plan.journal;
    if (scan.recorded) {
        plan.found.changes = changedSettings(*scan.recorded, plan.journal.settings);
        plan.journalOptions = restoreRowSettings(plan.options, *scan.recorded);
        if (plan.journalOptions) {
            then.runKey = journalRunKey(*plan.journalOptions, plan.target);
            then.version = plan.journalOptions->outputVersion;
            then.settings = rowSettingsOf(*plan.journalOptions, plan.target.pictureFolder);
            plan.found.restorable = changedSettings(*scan.recorded, then.settings).empty();
        }
        if (!plan.found.restorable) {
            plan.journalOptions.reset();
            then.runKey = scan.headerKey;
            then.version = scan.headerVersion;
        }
        const JournalScan thenScan = scanJournal(plan.journalFile, then);
        if (thenScan.sameRun && thenScan.usableRows > 0) {
            plan.found.kind = Kind::SettingsChanged;
            takeRows(plan, thenScan);
            return;
        }
    }
    plan.found.kind = Kind::OtherRun;
    plan.found.done = scan.rowLines;
    plan.found.changes.clear();
    plan.journalOptions.reset();
    using Cause = JournalState::Cause;
    plan.found.cause = scan.headerKey.empty()               ? Cause::Format
                       : scan.headerVersion != then.version ? Cause::Version
                       : scan.headerKey != then.runKey      ? Cause::PicturePlace
                                                            : Cause::List;
}

ProblemCode otherRunCode(JournalState::Cause cause) {
    switch (cause) {
        case JournalState::Cause::Version:
            return ProblemCode::JournalOfOtherVersion;
        case JournalState::Cause::PicturePlace:
            return ProblemCode::JournalOfOtherPlace;
        case JournalState::Cause::Format:
            return ProblemCode::JournalUnknownForm;
        case JournalState::Cause::List:
            break;
    }
    return ProblemCode::JournalOfOtherRun;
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
    // Each only when it begins as the file it was to become: a file of the user's named so
    // stays.
    removeLeftoverTemporaries(target.csvPath, {csvHeader(OutputVersion::Assistant4),
                                               csvHeader(OutputVersion::Assistant5)});
    removeLeftoverTemporaries(journalPath(target.csvPath), {kJournalStart});
    removeLeftoverTemporaries(besideCsv(target.csvPath, ".failed.txt"));
    plan.target = target;
    plan.options = options;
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
    readJournal(plan);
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
    if (plan.write != CsvWrite::Append) {
        return std::nullopt;
    }
    if (!plan.existing.version) {
        return Problem{ProblemCode::CsvNotAssistant, plan.target.csvPath};
    }
    if (plan.existing.version != plan.options.outputVersion) {
        return Problem{ProblemCode::CsvVersionDiffers, plan.target.csvPath};
    }
    // Rows added after a row cut inside its quotes would all become part of it.
    if (const std::optional<int> row =
            unfinishedLastRow(plan.target.csvPath, plan.options.outputVersion)) {
        return Problem{ProblemCode::CsvLastRowUnfinished,
                       std::to_string(*row) + " " + plan.target.csvPath};
    }
    // Rows sending Taobao Assistant to two places: one of them breaks on import.
    const std::string place = existingPicturePlace(plan.target.csvPath);
    const std::string ours =
        PictureReferences(plan.options, plan.target.pictureFolder).writtenPrefix();
    if (!place.empty() && place != ours) {
        return Problem{ProblemCode::CsvPicturePlaceDiffers, place + '\n' + ours};
    }
    return std::nullopt;
}

std::variant<JournalDecision, Problem> decideJournal(const RunPlan& plan, RunStart how) {
    using Kind = JournalState::Kind;
    const Kind kind = plan.found.kind;
    if (how != RunStart::Restart) {
        // Another list's rows, or rows made otherwise, would land in this file: only the
        // user may drop them or choose the settings they go on with.
        if (kind == Kind::OtherRun) {
            return Problem{otherRunCode(plan.found.cause), plan.journalFile};
        }
        if (kind == Kind::SettingsChanged &&
            (how != RunStart::JournalSettings || !plan.journalOptions)) {
            return Problem{ProblemCode::JournalSettingsChanged, plan.journalFile};
        }
        if (kind == Kind::SettingsUnknown && how != RunStart::SettingsNow) {
            return Problem{ProblemCode::JournalSettingsUnknown, plan.journalFile};
        }
    }
    JournalDecision decision;
    decision.resume = how != RunStart::Restart && kind != Kind::None;
    if (decision.resume) {
        decision.journaledBefore = plan.found.done;
        decision.ignoredLines = plan.journalLines.ignored;
        decision.leftRows = plan.journalLines.left;
        // Rewritten with the record the rows go on with.
        decision.compact = plan.journalLines.untidy || kind == Kind::SettingsUnknown;
        if (kind == Kind::SettingsChanged) {
            decision.journalOptions = plan.journalOptions;
        }
    }
    for (int i = 1; i <= plan.total(); ++i) {
        if (!decision.resume || !plan.journaledItems[static_cast<std::size_t>(i - 1)]) {
            decision.pending.push_back(i);
        }
    }
    return decision;
}

void followJournal(RunPlan& plan, JournalDecision decision) {
    if (decision.journalOptions) {
        plan.options = *decision.journalOptions;
        plan.journal.runKey = journalRunKey(plan.options, plan.target);
        plan.journal.version = plan.options.outputVersion;
        plan.journal.settings = rowSettingsOf(plan.options, plan.target.pictureFolder);
    }
    plan.fromJournal = std::move(decision);
}

}  // namespace quill
