#pragma once
// The items of a run: each item id of the list once, in list order, and which journal the run
// may continue (one of the same CSV version and picture place).

#include <cstddef>
#include <string>
#include <vector>

#include "common/item_list.h"
#include "engine/output_target.h"
#include "engine/run_journal.h"
#include "settings/options.h"

namespace quill {

struct RunItems {
    JournalExpectation journal;  // the items' ids, each once, in list order
    std::vector<int> positions;  // each item's first row in the list, from 1
    int repeats = 0;             // rows whose item an earlier row lists
};

// The journal's run key: rows referring to pictures elsewhere would break in the same file.
std::string journalRunKey(const OptionsValues& options, const OutputTarget& target);

// The items of these rows, with these settings, into this target.
RunItems runItemsOf(const std::vector<ItemListRow>& rows, const OptionsValues& options,
                    const OutputTarget& target);
// The same of the list's first `count` rows, which a run holds, read where they lie in steps
// so that the window can paint the list meanwhile.
RunItems runItemsOf(const ItemList& list, std::size_t count, const OptionsValues& options,
                    const OutputTarget& target);

}  // namespace quill
