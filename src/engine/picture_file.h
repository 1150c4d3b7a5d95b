#pragma once
// Storing downloaded pictures, and naming the item's main and property pictures.

#include <string>
#include <string_view>

#include "engine/item_context.h"

namespace quill {

// Creates one folder level (GBK path); an existing or uncreatable folder is not an error.
void createFolder(std::string_view gbkPath);

// Creates the folder with any missing parents (GBK path); true when it is a folder afterwards.
bool createFolderWithParents(std::string_view gbkPath);

// Writes the bytes as the whole file, unless the run has been stopped. False only when the
// file could not be written whole; a partial file is removed.
bool writePictureFile(const ItemContext& ctx, std::string_view gbkPath, std::string_view bytes);

// A picture's bytes, the download tried again while its fault may clear (a web page in its
// place, such as a login page, too); empty when it failed, with how in outcome and whether
// the last answer was a web page in page, when given.
std::string downloadPicture(const ItemContext& ctx, const std::string& address,
                            TransferOutcome* outcome = nullptr, bool* page = nullptr);

// Downloads a picture (tried again while its fault may clear) and stores it. A picture that
// cannot be had or written is one of the item's failures, named by its short address.
// True when the file was stored (or the run stopped).
bool storePicture(const ItemContext& ctx, const std::string& address, std::string_view gbkPath);

// Names the pictures of one item: the MD5 of the millisecond stamp, the title and the id.
// Two names of one item never share a stamp: when the clock has not moved since the previous
// name, it waits until it does.
class PictureNamer {
  public:
    std::string next(std::string_view title, std::string_view itemId);

  private:
    std::string lastStamp_;
};

}  // namespace quill
