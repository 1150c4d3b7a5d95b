#include "engine/item_folder.h"

#include "common/gbk_search.h"
#include "common/portable_name.h"

namespace quill {

std::string itemFolderName(std::string_view title, std::string_view itemId) {
    std::string name(title);
    for (std::string_view gone : {"/", "\\", "."}) {
        name = replaceAll(name, gone, "");
    }
    std::string portable = portableName(name);
    const bool fits = fitName(portable, {}, kItemFolderCharacters, kItemFolderUtf8Bytes).size() ==
                      portable.size();
    if (portable.empty()) {
        return portableName(itemId);
    }
    if (portable == name && fits) {
        return name;
    }
    // The id follows the device name in place of the "_" that kept it from being one.
    if (portable != name && portable.ends_with("_") &&
        isWindowsDeviceName(std::string_view(portable).substr(0, portable.size() - 1))) {
        portable.pop_back();
    }
    const std::string suffix = "_" + portableName(itemId);
    return fitName(portable, suffix, kItemFolderCharacters, kItemFolderUtf8Bytes) + suffix;
}

}  // namespace quill
