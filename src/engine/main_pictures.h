#pragma once
// The item's main pictures and the pictures of its sale properties: stored as .tbi files in
// the picture folder and listed in the record's pictureList.

#include "engine/item_context.h"
#include "engine/picture_file.h"

namespace quill {

// Announces the downloads of the two steps below, main pictures first, in their order.
void expectMainAndPropertyPictures(const ItemContext& ctx);

void downloadMainPictures(const ItemContext& ctx, ItemRecord& record, PictureNamer& namer);
void downloadPropertyPictures(const ItemContext& ctx, ItemRecord& record, PictureNamer& namer);

}  // namespace quill
