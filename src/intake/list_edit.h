#pragma once
// Editing ItemList from the window: deleting the selected rows, and which addresses may be
// opened in the browser.

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/item_list.h"

namespace quill {

// Removes exactly the rows at these positions (rows are only ever appended meanwhile, so the
// positions the window shows stay the list's). False when a run holds some of them: those
// stay.
bool deleteSelected(ItemList& list, const std::vector<std::size_t>& selectedRows);

// Only web pages are opened: a list file can come from anyone, and an address that is a
// local program or script must not be run.
bool isOpenableAddress(std::string_view address);

}  // namespace quill
