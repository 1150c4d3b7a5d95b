#pragma once
// Which journal a run may continue: one of the same list (a digest of its rows), the same CSV
// version and the same picture place.

#include <cstddef>
#include <vector>

#include "common/item_list.h"
#include "engine/output_target.h"
#include "engine/output_version.h"
#include "engine/run_journal.h"
#include "settings/options.h"

namespace quill {

// What a run over these rows, with these settings, into this target needs of a journal to
// continue it.
JournalExpectation journalExpectationOf(const std::vector<ItemListRow>& rows,
                                        const OptionsValues& options, const OutputTarget& target);
JournalExpectation journalExpectationOf(const std::vector<ItemListRow>& rows,
                                        const Options& options, const OutputTarget& target);
// The same of the list as it stands, read in steps so that the window can paint the list
// meanwhile; its item ids give the number of rows it was taken of.
JournalExpectation journalExpectationOf(const ItemList& list, const Options& options,
                                        const OutputTarget& target);
// The same of the list's first `count` rows, which a run holds: appends meanwhile do not
// disturb the reading.
JournalExpectation journalExpectationOf(const ItemList& list, std::size_t count,
                                        const OptionsValues& options, const OutputTarget& target);

}  // namespace quill
