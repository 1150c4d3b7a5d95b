/*
 * Walks the item's two picture lists in the gateway's XML answer; each picture gets a name, an
 * entry in pictureList and a .tbi file in the picture folder. Downloading the main pictures
 * empties pictureList and the property pictures append to it, so the main step has to run first.
 * The addresses can be announced beforehand, in that same order.
 */
#include "engine/main_pictures.h"

#include "common/gbk_literal.h"

namespace quill {

void expectMainAndPropertyPictures(const ItemContext& ctx) {
    for (const char* list : {"item_imgs", "prop_imgs"}) {
        // Children are addressed by position from 1, as in "item_imgs/@1/url".
        const std::string path = std::string("item_get_response/item/") + list + "/@";
        const int count = ctx.xml.childCountAt(std::string("item_get_response/item/") + list);
        for (int k = 1; k <= count; ++k) {
            ctx.expectPicture(ctx.xml.textAt(path + std::to_string(k) + "/url"));
        }
    }
}

void downloadMainPictures(const ItemContext& ctx, ItemRecord& r, PictureNamer& namer) {
    r.pictureList.clear();
    ctx.logTimed("  开始下载 第："_gbk + ctx.position() + "  个宝贝   宝贝主图数据！\r\n"_gbk);
    const int count = ctx.xml.childCountAt("item_get_response/item/item_imgs");
    // The gate is asked before each picture, so a stopped run lists only the pictures it had
    // begun.
    for (int k = 1; k <= count && !ctx.gate.stopped(); ++k) {
        ctx.logTimed("  正在下载 第："_gbk + std::to_string(k) + "/" + std::to_string(count) +
                     "  张 宝贝主图数据... \r\n"_gbk);
        const std::string name = namer.next(r.title, r.itemId);
        const bool v4 = ctx.version() == OutputVersion::Assistant4;
        // The entry's position counts from 0 while k counts from 1: the first picture gives name +
        // ":1:0:|;", or name + ":0:0:|;" for Assistant4. The entry is added before the download
        // and stays whatever comes of it.
        r.pictureList += name + (v4 ? ":0:" : ":1:") + std::to_string(k - 1) + ":|;";
        const std::string address =
            ctx.xml.textAt("item_get_response/item/item_imgs/@" + std::to_string(k) + "/url");
        storePicture(ctx, address, ctx.pictureFolder + "/" + name + ".tbi");
    }
    ctx.logTimed("  下载完毕 第："_gbk + ctx.position() + "  个宝贝   宝贝主图数据！\r\n"_gbk);
}

void downloadPropertyPictures(const ItemContext& ctx, ItemRecord& r, PictureNamer& namer) {
    ctx.logTimed("  开始下载 第："_gbk + ctx.position() + "  个宝贝   销售属性图片数据！\r\n"_gbk);
    const int count = ctx.xml.childCountAt("item_get_response/item/prop_imgs");
    for (int k = 1; k <= count && !ctx.gate.stopped(); ++k) {
        ctx.logTimed("  正在下载 第："_gbk + std::to_string(k) + "/" + std::to_string(count) +
                     "  张 销售属性图片数据... \r\n"_gbk);
        const std::string name = namer.next(r.title, r.itemId);
        const std::string path = "item_get_response/item/prop_imgs/@" + std::to_string(k);
        const bool v4 = ctx.version() == OutputVersion::Assistant4;
        // Here the position is a fixed 0 and the property text follows it: properties "1:2" give
        // name + ":2:0:1:2|;", or name + ":1:0:1:2|;" for Assistant4.
        r.pictureList +=
            name + (v4 ? ":1:0:" : ":2:0:") + ctx.xml.textAt(path + "/properties") + "|;";
        storePicture(ctx, ctx.xml.textAt(path + "/url"), ctx.pictureFolder + "/" + name + ".tbi");
    }
    ctx.logTimed("  下载完毕 第："_gbk + ctx.position() + "  个宝贝   销售属性图片数据！\r\n"_gbk);
}

}  // namespace quill
