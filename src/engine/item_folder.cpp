#include "engine/item_folder.h"

#include "common/character_references.h"
#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/portable_name.h"

namespace quill {
namespace {

// Characters a reader of the description's references would change: an HTML attribute reader
// takes "&" (and the ";" that ends a reference) as markup, a file URL reader ends the path at
// "#" and decodes "%".
bool changedByReaders(char c) {
    return std::string_view("#%&;").find(c) != std::string_view::npos;
}

// Without them; whole characters at a time, like portableName.
std::string withoutReaderCharacters(std::string_view gbk) {
    std::string name;
    for (std::size_t at = 0; at < gbk.size();) {
        const std::size_t length = gbkCharLength(gbk, at);
        if (length == 2 || !changedByReaders(gbk[at])) {
            name.append(gbk.substr(at, length));
        }
        at += length;
    }
    return name;
}

}  // namespace

std::string itemFolderName(std::string_view title, std::string_view itemId) {
    // A seller reads "&lt;" as "<": the name is made from what the title says.
    std::string name = decodeCharacterReferences(title);
    for (std::string_view gone : {"/", "\\", "."}) {
        name = replaceAll(name, gone, "");
    }
    std::string portable = portableName(withoutReaderCharacters(name));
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
