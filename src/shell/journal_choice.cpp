/*
 * Turns the state of a journal into the way a run starts, asking the seller where that is not
 * settled already. In each question an answer outside the offered starts counts as cancelling and
 * gives no start.
 */
#include "shell/journal_choice.h"

#include "shell/desktop.h"
#include "texts/journal_texts.h"

namespace quill::shell {

std::optional<RunStart> askAboutJournal(Desktop& desktop, const JournalState& journal,
                                        bool chosen) {
    using Kind = JournalState::Kind;
    switch (journal.kind) {
        case Kind::None:
            return RunStart::Continue;
        case Kind::Matching: {
            if (chosen) {
                return RunStart::Continue;
            }
            const int choice = desktop.choose(resumeQuestion(journal.done, journal.total));
            if (choice != 0 && choice != 1) {
                return std::nullopt;
            }
            return choice == 0 ? RunStart::Continue : RunStart::Restart;
        }
        // Answer 1 restarts. Answer 0 continues, with the journal's settings if they changed and
        // can be restored, or with the present ones if the journal's are unknown.
        case Kind::SettingsChanged:
        case Kind::SettingsUnknown:
            // Rows made otherwise, or by settings nobody recorded: never continued without
            // the seller's word.
            if (journal.kind == Kind::SettingsUnknown || journal.restorable) {
                const int choice = desktop.choose(journalQuestion(journal));
                if (choice != 0 && choice != 1) {
                    return std::nullopt;
                }
                return choice == 1                             ? RunStart::Restart
                       : journal.kind == Kind::SettingsUnknown ? RunStart::SettingsNow
                                                               : RunStart::JournalSettings;
            }
            break;
        case Kind::OtherRun:
            break;
    }
    // Reached for another run's journal and for changed settings that cannot be restored:
    // continuing is not offered, so 0 means restart.
    if (desktop.choose(journalQuestion(journal)) != 0) {
        return std::nullopt;
    }
    return RunStart::Restart;
}

}  // namespace quill::shell
