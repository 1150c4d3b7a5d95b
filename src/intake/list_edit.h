#pragma once
// Editing ItemList from the window: deleting the selected rows, and which addresses may be
// opened in the browser.

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/item_list.h"

namespace quill {

// For each selected row, from the top down, removes the first row of the same name (ASCII
// letter case ignored): with two rows of one name the upper one goes, whichever was selected.
void deleteSelected(ItemList& list, const std::vector<std::size_t>& selectedRows);

// Only web pages are opened: a list file can come from anyone, and an address that is a
// local program or script must not be run.
bool isOpenableAddress(std::string_view address);

}  // namespace quill
