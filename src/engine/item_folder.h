#pragma once
// The folder of an item's description pictures, named after its title: a name Windows takes
// as well, and one item's own within a run.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace quill {

// Windows' paths run to 260 characters in all: the CSV's folder, the picture folder, this
// name and the picture's file name must fit.
constexpr std::size_t kItemFolderCharacters = 100;
// The Linux file systems take 255 bytes for a name; Chinese text is three bytes a character.
constexpr std::size_t kItemFolderUtf8Bytes = 200;

// The title without "/", "\\" and ".", made portable (common/portable_name.h). A name too
// long is cut on a character boundary and gets "_" and the id; an empty one is the id.
std::string itemFolderName(std::string_view title, std::string_view itemId);

// The item folders of one run. Two items whose names differ only in the letter case of
// Latin letters share a folder on Windows, so they count as one name.
class ItemFolderNames {
  public:
    // The item's folder name: itemFolderName, or, when another item of the run holds it
    // already, the name with "_" and the id (and a number, should that be held too). The
    // same id always gets the same name back.
    std::string claim(std::string_view title, std::string_view itemId);

  private:
    std::mutex mutex_;
    std::map<std::string, std::string> holders_;  // the name in lower case -> the item id
};

}  // namespace quill
