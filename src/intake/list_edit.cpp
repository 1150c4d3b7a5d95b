#include "intake/list_edit.h"

#include <algorithm>
#include <functional>
#include <string>

#include "common/gbk_search.h"

namespace quill {

bool deleteSelected(ItemList& list, const std::vector<std::size_t>& selectedRows) {
    // From the bottom up, so that each removal leaves the positions above it as they were.
    std::vector<std::size_t> selected = selectedRows;
    std::sort(selected.begin(), selected.end(), std::greater<>());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    bool all = true;
    for (std::size_t index : selected) {
        all = list.removeAt(index) && all;
    }
    return all;
}

bool isOpenableAddress(std::string_view address) {
    const std::string lower = asciiLower(address.substr(0, 8));
    return (lower.starts_with("http://") && address.size() > 7) ||
           (lower.starts_with("https://") && address.size() > 8);
}

}  // namespace quill
