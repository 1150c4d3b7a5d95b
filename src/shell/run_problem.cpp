// How the window tells a run's problem.

#include "shell/desktop.h"
#include "shell/main_window.h"
#include "shell/navigation.h"
#include "shell/program.h"
#include "texts/user_texts.h"

namespace quill::shell {

void Program::showRunProblem(const Problem& problem) {
    if (problem.code != ProblemCode::ConnectionFailing) {
        desktop_.message(userText(problem));
        return;
    }
    // The proxy or the network is the seller's to mend, on the settings page.
    if (desktop_.choose(connectionFailingQuestion(problem.detail)) != 0) {
        return;
    }
    const auto& entries = navigationEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].page == Page::Settings) {
            window_->applyEntry(static_cast<int>(i) + 1);
            return;
        }
    }
}

}  // namespace quill::shell
