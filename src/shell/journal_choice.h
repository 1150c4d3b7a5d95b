#pragma once
// The question a start asks about the journal found at the output path, and the seller's
// answer as the start it makes.

#include <optional>

#include "engine/run_plan.h"

namespace quill::shell {

class Desktop;

// How the run starts; none when the seller cancelled. `chosen`: the seller already chose to
// continue this journal (offered at start-up), so a plain continue is not asked again.
std::optional<RunStart> askAboutJournal(Desktop& desktop, const JournalState& journal, bool chosen);

}  // namespace quill::shell
