#pragma once
// The folder of an item's description pictures, named after its title: a name Windows takes
// as well.

#include <cstddef>
#include <string>
#include <string_view>

namespace quill {

// Windows' paths run to 260 characters in all: the CSV's folder, the picture folder, this
// name and the picture's file name must fit.
constexpr std::size_t kItemFolderCharacters = 100;
// The Linux file systems take 255 bytes for a name; Chinese text is three bytes a character.
constexpr std::size_t kItemFolderUtf8Bytes = 200;

// The title with its character references decoded, without "/", "\\" and ".". A name Windows
// would refuse, or one holding a character a reader of the references would change ("#",
// "%", "&", ";"), is made portable (common/portable_name.h, and those characters dropped)
// and gets "_" and the id, so that two titles cleaned alike never share a folder; so does a
// name too long, cut on a character boundary. A name with nothing left is the id. Items with
// the same title share their folder: their pictures are named by their addresses. The name
// depends on the item alone, so a continued run names its folders as an uninterrupted one
// would.
std::string itemFolderName(std::string_view title, std::string_view itemId);

}  // namespace quill
