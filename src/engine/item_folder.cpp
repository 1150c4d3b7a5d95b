#include "engine/item_folder.h"

#include "common/gbk_search.h"
#include "common/portable_name.h"

namespace quill {
namespace {

std::string withSuffix(std::string_view name, const std::string& suffix) {
    return fitName(name, suffix, kItemFolderCharacters, kItemFolderUtf8Bytes) + suffix;
}

}  // namespace

std::string itemFolderName(std::string_view title, std::string_view itemId) {
    std::string name(title);
    for (std::string_view gone : {"/", "\\", "."}) {
        name = replaceAll(name, gone, "");
    }
    name = portableName(name);
    if (name.empty()) {
        return portableName(itemId);
    }
    const std::string fitted = fitName(name, {}, kItemFolderCharacters, kItemFolderUtf8Bytes);
    if (fitted.size() == name.size()) {
        return name;
    }
    // The id keeps two titles with one beginning apart.
    return withSuffix(name, "_" + std::string(itemId));
}

std::string ItemFolderNames::claim(std::string_view title, std::string_view itemId) {
    const std::string name = itemFolderName(title, itemId);
    std::lock_guard lock(mutex_);
    std::string candidate = name;
    for (int k = 1;; ++k) {
        const auto [at, added] = holders_.try_emplace(asciiLower(candidate), itemId);
        if (added || at->second == itemId) {
            return candidate;
        }
        std::string suffix = "_" + std::string(itemId);
        if (k > 1) {
            suffix += "_" + std::to_string(k);
        }
        candidate = withSuffix(name, suffix);
    }
}

}  // namespace quill
