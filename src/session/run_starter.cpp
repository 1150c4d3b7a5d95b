/*
 * Walks one start from plan to launch as a small state machine. plan() obtains the run plan, and
 * next() then either asks the first open question or reports the run ready; answer() records a
 * choice and goes back to next(). The journal's answer is kept in how_ and the CSV file's in
 * write_, and launch() needs both and no question open. Every way of giving up goes through
 * drop(), which lets the plan go and clears the answers.
 */
#include "session/run_starter.h"

#include <algorithm>

namespace quill {

RunStarter::RunStarter(CollectionController& controller, Hooks hooks)
    : controller_(controller), hooks_(std::move(hooks)) {}

RunStarter::~RunStarter() {
    drop();
}

// Leaves given_ alone: the NewFile answer reads it after the drop to plan again.
void RunStarter::drop() {
    abandonPlan(plan_);
    how_.reset();
    write_.reset();
    asked_.reset();
}

StartStep RunStarter::plan(StartAnswers given) {
    drop();
    given_ = given;
    if (controller_.running()) {
        return NothingToStart{};
    }
    // Checked before planRun(), so a refusal here has no plan to release.
    if (hooks_.checkBeforePlan) {
        if (std::optional<Problem> problem = hooks_.checkBeforePlan()) {
            return StartRefusal{std::move(*problem), {}};
        }
    }
    PlannedRun planned = controller_.planRun();
    if (planned.problem) {
        return StartRefusal{std::move(*planned.problem), {}};
    }
    if (!planned.plan) {
        return NothingToStart{};  // the list was emptied meanwhile
    }
    plan_ = std::move(planned.plan);
    return next();
}

// The question is kept so that answer() can check the choice against the answers offered.
StartStep RunStarter::ask(StartQuestion question) {
    asked_ = question;
    return question;
}

// Needs plan_ to be set, which both callers see to. It runs again after each answer and skips what
// is already settled. The journal comes before the CSV file because its answer can change the
// settings, and with them the output version the file's rows are compared with.
StartStep RunStarter::next() {
    using Kind = JournalState::Kind;
    const RunPlan& plan = *plan_;
    const JournalState& journal = plan.found;
    // An earlier run into this file left its copied items: the seller decides whether they
    // are kept, since starting over discards them.
    if (!how_) {
        how_ = given_.journal;
    }
    if (!how_) {
        // Changed settings that cannot be restored are not choosable and fall through to
        // DropJournal, where starting over is the single answer.
        const bool choosable = journal.kind == Kind::SettingsUnknown ||
                               (journal.kind == Kind::SettingsChanged && journal.restorable);
        // Without a journal there is nothing to ask, and Continue stands for a plain start. A
        // journal chosen beforehand skips the question only when it matches; one with other
        // settings is still asked about.
        if (journal.kind == Kind::None ||
            (journal.kind == Kind::Matching && given_.journalChosen)) {
            how_ = RunStart::Continue;
        } else if (journal.kind == Kind::Matching) {
            return ask({StartQuestion::Kind::ContinueJournal,
                        journal,
                        plan.target.csvPath,
                        false,
                        false,
                        {StartAnswer::Continue, StartAnswer::Restart}});
        } else if (choosable) {
            // Rows made otherwise, or by settings nobody recorded: never continued without
            // the seller's word.
            const StartAnswer keep = journal.kind == Kind::SettingsUnknown
                                         ? StartAnswer::SettingsNow
                                         : StartAnswer::JournalSettings;
            return ask({StartQuestion::Kind::JournalSettings,
                        journal,
                        plan.target.csvPath,
                        false,
                        false,
                        {keep, StartAnswer::Restart}});
        } else {
            return ask({StartQuestion::Kind::DropJournal,
                        journal,
                        plan.target.csvPath,
                        false,
                        false,
                        {StartAnswer::Restart}});
        }
    }
    // The settings the run goes on with: the journal's when the seller set them back.
    const OptionsValues& runOptions = *how_ == RunStart::JournalSettings && plan.journalOptions
                                          ? *plan.journalOptions
                                          : plan.options;
    // A CSV file with rows is added to or replaced only as the seller says.
    if (!write_) {
        // Any value given beforehand, Ask included, skips both CSV questions below and travels on
        // in the plan.
        write_ = given_.csv;
    }
    if (!write_ && plan.existing.hasRows) {
        // If the journal was made for another output version than the current settings name,
        // choosing JournalSettings makes the journal's version the one compared here.
        if (plan.existing.version == runOptions.outputVersion) {
            const bool named = hooks_.programNamed && hooks_.programNamed();
            return ask(
                {StartQuestion::Kind::CsvHasRows,
                 journal,
                 plan.target.csvPath,
                 named,
                 false,
                 {StartAnswer::Append, named ? StartAnswer::NewFile : StartAnswer::Replace}});
        }
        // Append is not offered, since these rows are not of this run's version.
        return ask({StartQuestion::Kind::CsvOtherVersion,
                    journal,
                    plan.target.csvPath,
                    false,
                    plan.existing.version.has_value(),
                    {StartAnswer::Replace, StartAnswer::ChooseFile}});
    }
    if (!write_) {
        write_ = CsvWrite::Replace;
    }
    return RunReady{plan.target.csvPath, journal.total,
                    runOptions.referenceStyle != ReferenceStyle::WindowsFolder};
}

StartStep RunStarter::answer(StartAnswer chosen) {
    // A late or repeated answer finds no open question and ends the start, just like one that was
    // not offered.
    if (!plan_ || !asked_ ||
        std::find(asked_->answers.begin(), asked_->answers.end(), chosen) ==
            asked_->answers.end()) {
        drop();
        return NothingToStart{};
    }
    asked_.reset();
    switch (chosen) {
        case StartAnswer::Continue:
            how_ = RunStart::Continue;
            break;
        case StartAnswer::JournalSettings:
            how_ = RunStart::JournalSettings;
            break;
        case StartAnswer::SettingsNow:
            how_ = RunStart::SettingsNow;
            break;
        case StartAnswer::Restart:
            how_ = RunStart::Restart;
            break;
        case StartAnswer::Append:
            write_ = CsvWrite::Append;
            break;
        case StartAnswer::Replace:
            write_ = CsvWrite::Replace;
            break;
        case StartAnswer::NewFile: {
            // The file the program named stays; this run gets a new one, asked about afresh.
            drop();
            // By now drop() has let the old plan go, so the new path is planned from a clean
            // state.
            if (hooks_.useNewFile) {
                hooks_.useNewFile();
            }
            StartAnswers again = given_;
            // That choice was made for the journal at the old path and says nothing about one at
            // the new path.
            again.journalChosen = false;
            return plan(again);
        }
        case StartAnswer::ChooseFile:
            drop();  // the file and the rows are free while the seller chooses
            return NothingToStart{};
    }
    return next();
}

StartStep RunStarter::launch() {
    // Holds only after next() has returned RunReady; launching at another moment drops the start.
    if (!plan_ || asked_ || !how_ || !write_) {
        drop();
        return NothingToStart{};
    }
    RunPlan plan = std::move(*plan_);
    // A moved-from optional still holds a value. Emptying it leaves drop() no plan to abandon, so
    // what the plan holds goes on to the controller.
    plan_.reset();
    plan.write = *write_;
    const RunStart how = *how_;
    drop();
    // Copied before the plan is moved away, because a refusal reports the journal found.
    const JournalState found = plan.found;
    if (std::optional<Problem> problem = controller_.startPlanned(std::move(plan), how)) {
        return StartRefusal{std::move(*problem), found};
    }
    return RunStarted{};
}

}  // namespace quill
