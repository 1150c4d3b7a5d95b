#pragma once
// What a start tells its front end, as values: a question with the facts its words need and
// its answers, a refusal with its problem, a run ready to go, or a run started. The session
// decides them (session/run_starter.h); the window only shows a question as a dialog, the
// command line answers them from its flags and shows a refusal as a message and an exit status.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/problem.h"
#include "engine/run_plan.h"

namespace quill {

// One answer to a start question.
enum class StartAnswer {
    Continue,         // go on from the journal of this run
    JournalSettings,  // go on from the journal with the settings it was made with
    SettingsNow,      // go on from a journal that recorded no settings, with these
    Restart,          // drop the journal: every item is copied again
    Append,           // this run's rows join the CSV file's
    Replace,          // the CSV file gets this run's rows alone
    NewFile,          // the file the program named stays; the run gets a new default one
    ChooseFile,       // nothing starts: the seller chooses another file
};

struct StartQuestion {
    enum class Kind {
        ContinueJournal,  // a journal of this run: continue it or start over
        JournalSettings,  // one made with other settings, or with none recorded
        DropJournal,      // one no start may continue: only starting over drops it
        CsvHasRows,       // the CSV file holds rows this run could join
        CsvOtherVersion,  // it holds rows of the other version, or is no CSV file of ours
    };
    Kind kind = Kind::ContinueJournal;
    JournalState journal;       // the journal kinds: what was found
    std::string csvPath;        // the CSV kinds
    bool programNamed = false;  // CsvHasRows: the program named the path, not the seller
    bool versionKnown = false;  // CsvOtherVersion: the file is a CSV file of the other version
    // In the order of the question's buttons; a further button, or none, cancels.
    std::vector<StartAnswer> answers;
};

// What a front end answers before any question comes (the command line's flags); the window
// leaves both open and is asked.
struct StartAnswers {
    std::optional<RunStart> journal;
    // CsvWrite::Ask: a file with rows is refused (CsvHasRows) instead of asked about.
    std::optional<CsvWrite> csv;
    // The seller already chose to continue the journal at this path (offered at start-up):
    // a journal of this run is continued without asking again.
    bool journalChosen = false;
};

struct StartRefusal {
    Problem problem;
    JournalState journal;  // the journal found, for the advice that goes with a refusal of it
};

// Every question answered: the front end gets ready to show the run, then launches it.
struct RunReady {
    std::string csvPath;
    int total = 0;  // the run's items
    // The run's pictures are referenced by this computer's paths (not a Windows folder's).
    bool referencesThisComputer = true;
};

struct RunStarted {};
// No row to copy, a run already going, no credentials, or the start given up.
struct NothingToStart {};

using StartStep = std::variant<NothingToStart, StartQuestion, StartRefusal, RunReady, RunStarted>;

}  // namespace quill
