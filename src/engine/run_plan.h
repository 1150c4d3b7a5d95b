#pragma once
// A run's plan: everything the run works from, fixed at its start. Changing the path box, the
// settings or the list while it goes counts from the next run.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/file_lock.h"
#include "common/item_list.h"
#include "common/problem.h"
#include "engine/existing_csv.h"
#include "engine/output_target.h"
#include "engine/row_settings.h"
#include "engine/run_journal.h"
#include "settings/options.h"
#include "settings/output_version.h"

namespace quill {

// How a run starts when an earlier one left its journal at the output path.
enum class RunStart {
    Continue,         // a journal of this list, version and settings is continued; another is
                      // refused
    JournalSettings,  // the same, and one whose settings differ is continued with its own
    SettingsNow,      // the same, and one that recorded no settings is continued with these
    Restart,          // any journal is discarded
};

// The journal at the output path, as a start would find it.
struct JournalState {
    enum class Kind {
        None,             // none, or none with a row worth keeping
        Matching,         // holds items of this list, version and settings: a start continues it
        SettingsChanged,  // holds items of this list, made with other settings (`changes`)
        SettingsUnknown,  // holds items of this list, by a release that recorded no settings
        OtherRun,         // nothing a start may continue (`cause`): only a restart drops it
    };
    // Why an OtherRun cannot be continued.
    enum class Cause {
        List,          // none of this list's items
        Version,       // rows of the other CSV version
        PicturePlace,  // rows referring to the pictures elsewhere
        Format,        // a journal of a form this program does not read
    };
    Kind kind = Kind::None;
    Cause cause = Cause::List;
    int done = 0;   // the items it holds (Matching, Settings…: of this list)
    int total = 0;  // the run's items
    std::string path;
    std::vector<SettingChange> changes;  // SettingsChanged: the journal's values and these
    bool restorable = false;  // SettingsChanged: its settings can be put back for the run
};

// What a run does with a CSV file that already holds rows.
enum class CsvWrite {
    Ask,      // nobody chose: a front end's start into a file with rows is refused
    Replace,  // the file gets this run's rows alone
    Append,   // this run's rows join the file's; an item's earlier row gives way to its new one
};

// How a run goes on from the journal at its output path, decided at its start.
struct JournalDecision {
    bool resume = false;  // a journal of this run is continued
    int journaledBefore = 0;
    int ignoredLines = 0;  // lines of the continued journal that are not used
    int leftRows = 0;      // rows of the continued journal whose item left the list
    bool compact = false;  // the continued journal is rewritten first (lines dropped, header)
    // The items to copy (from 1), in list order: all of them, or those the journal lacks.
    std::vector<int> pending;
    // The journal's settings, put in force for the run (JournalSettings).
    std::optional<OptionsValues> journalOptions;
};

struct RunPlan {
    OutputTarget target;  // the CSV path as given, and the picture folder named after it
    // As they stood, the page's output version with them (saved or not); the journal's
    // expectation carries the same.
    OptionsValues options;
    // SettingsChanged and restorable: the options with the journal's settings in force.
    std::optional<OptionsValues> journalOptions;
    // The list's rows 1 to count keep their places until the run lets them go.
    HeldRows rows;
    // The run's items: each id of the held rows once, in list order. The journal is theirs.
    JournalExpectation journal;
    std::vector<int> positions;  // each item's first row in the list, from 1
    int repeats = 0;             // rows whose item an earlier row lists, not copied again
    std::string journalFile;
    JournalState found;                // what the journal held at the start
    std::vector<bool> journaledItems;  // the items a matching journal holds (index i - 1)
    // A matching journal's lines not used (torn, damaged, of an item given before) and rows
    // of items that left the list, and whether it is to be rewritten before it is continued.
    struct JournalLines {
        int ignored = 0;
        int left = 0;
        bool untidy = false;  // such lines, or a first line that counts other items
    } journalLines;
    // How the run goes on from its journal: set by followJournal once decided.
    JournalDecision fromJournal;
    FileLock lock;         // the CSV file's (the file a link names), until the run lets go
    ExistingCsv existing;  // what the CSV file held at the start
    CsvWrite write = CsvWrite::Ask;
    // The folders made for it (the picture folder and parents it lacked), deepest first.
    std::vector<std::string> madeFolders;

    int total() const { return static_cast<int>(journal.itemIds.size()); }
};

struct PlannedRun {
    std::optional<RunPlan> plan;     // none with a problem, or with no row to copy
    std::optional<Problem> problem;  // why the run cannot start
};

// Checks the settings and the target, makes the picture folder, takes the CSV file's lock,
// holds the list's rows and reads the journal (`found`). The plan then copies every row.
PlannedRun planRun(ItemList& list, const OptionsValues& options, const OutputTarget& target);

// Drops a plan that will not run: its lock and rows go, then the folders it made, those
// still empty.
void abandonPlan(std::optional<RunPlan>& plan);

// How the plan goes on from its journal: Continue takes a journal of this run (only the items
// it lacks are copied) and refuses another run's (JournalOfOtherRun, …OtherVersion,
// …OtherPlace, …UnknownForm) and one whose settings differ or are not recorded
// (JournalSettingsChanged, JournalSettingsUnknown); JournalSettings puts the journal's settings
// in force for the run and continues it, SettingsNow continues one that recorded none; Restart
// copies every item.
std::variant<JournalDecision, Problem> decideJournal(const RunPlan& plan, RunStart how);
// Makes the decision the plan's: the journal's settings, when chosen, replace the plan's.
void followJournal(RunPlan& plan, JournalDecision decision);

// Whether the plan, its journal decided, may write its CSV file as chosen: a file with rows
// needs a choice, and rows of another version, after a last row cut inside its quotes, or
// referring to pictures elsewhere cannot join it (CsvHasRows, CsvVersionDiffers,
// CsvLastRowUnfinished, CsvPicturePlaceDiffers).
std::optional<Problem> checkCsvWrite(const RunPlan& plan);

}  // namespace quill
