#include "intake/list_edit.h"

#include <algorithm>
#include <string>

#include "common/gbk_search.h"

namespace quill {

void deleteSelected(ItemList& list, const std::vector<std::size_t>& selectedRows) {
    std::vector<std::size_t> selected = selectedRows;
    std::sort(selected.begin(), selected.end());
    std::vector<std::string> names;
    for (std::size_t index : selected) {
        if (auto row = list.rowAt(index)) {
            names.push_back(asciiLower(row->name));
        }
    }
    for (const std::string& name : names) {
        list.removeFirst([&](const ItemListRow& row) {
            return row.name.size() == name.size() && asciiLower(row.name) == name;
        });
    }
}

bool isOpenableAddress(std::string_view address) {
    const std::string lower = asciiLower(address.substr(0, 8));
    return (lower.starts_with("http://") && address.size() > 7) ||
           (lower.starts_with("https://") && address.size() > 8);
}

}  // namespace quill
