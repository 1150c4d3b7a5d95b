/*
 * Pins down two helpers that work on raw bytes: MD5 as hex text, and telling picture formats from
 * leading bytes. Content with no known signature gives a GBK message that ends in the hex of its
 * first bytes. Web pages are recognised separately from pictures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_text.h"
#include "common/md5_text.h"
#include "common/picture_type.h"

namespace quill {
namespace {

TEST(Md5Text, FullShortAndUpperForms) {
    EXPECT_EQ(md5Text(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Text("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The short form is the middle half: the full digest without its first eight digits, 90015098,
    // and its last eight, 28e17f72.
    EXPECT_EQ(md5Text("abc", Md5Form::Short), "3cd24fb0d6963f7d");
    EXPECT_EQ(md5TextUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // GBK bytes are hashed, not UTF-8.
    EXPECT_EQ(md5Text(utf8ToGbk("宝贝")), md5Text("\xB1\xA6\xB1\xB4"));
}

TEST(Md5Text, PiecesGiveTheDigestOfTheirWhole) {
    // An empty list must give the digest of no bytes, and empty pieces must change nothing. 100000
    // bytes leave 32 over after whole 64-byte MD5 blocks, so the next piece continues a partly
    // filled one.
    for (const std::vector<std::string>& pieces : std::vector<std::vector<std::string>>{
             {}, {"", "abc", ""}, {"a", "b", "c"}, {std::string(100000, 'x'), "\xB1\xA6"}}) {
        Md5Digest digest;
        std::string whole;
        for (const std::string& piece : pieces) {
            digest.add(piece);
            whole += piece;
        }
        EXPECT_EQ(digest.text(), md5Text(whole));
    }
}

TEST(PictureType, RecognisesSignaturesInOrder) {
    struct Case {
        std::string bytes;
        const char* type;
    };
    const Case cases[] = {
        {"\xFF\xD8\xFF\xE0", "jpg"},
        {"GIF89a", "gif"},
        {"GIF87a", "gif"},
        {"\x89PNG\r\n", "png"},
        {"BM", "bmp"},
        {"MM\0*", "tiff"},
        {"II*\0", "tiff"},
        {std::string("\0\0\x01\0\x01\0\x20\x20", 8), "ico"},
        {std::string("\0\0\x10\0\0", 5), "tga"},
        {"FORM", "iff"},
        {"RIFF", "ani"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureType(c.bytes), c.type) << signatureHex(c.bytes);
    }
}

TEST(PictureType, UnknownContentNamesItsSignature) {
    const std::string unknown = utf8ToGbk("你杯具了 无法识别 特征码:");
    EXPECT_EQ(pictureType(""), unknown);
    // Each byte loses its leading zero: 0A 05 1F FF becomes A51FFF.
    EXPECT_EQ(pictureType("\x0A\x05\x1F\xFF"), unknown + "A51FFF");
    EXPECT_EQ(signatureHex(std::string("\0\x01\x10", 3)), "00110");
    EXPECT_EQ(signatureHex("0123456789abc").size(), 20u) << "only the first ten bytes";
}

TEST(PictureType, AWebPageIsNoPicture) {
    for (const char* page : {"<html><body>log in</body></html>", "\xEF\xBB\xBF  <!DOCTYPE html>",
                             "\r\n<?xml version=\"1.0\"?><error/>", "<HTML>", "<head>"}) {
        EXPECT_TRUE(isWebPage(page)) << page;
    }
    // An XML declaration settles nothing by itself: followed by error it is a web page above,
    // followed by svg it is not.
    for (const char* picture : {"\xFF\xD8\xFF\xE0", "GIF89a", "\x89PNG\r\n", "BM", "", "<",
                                "<?xml version=\"1.0\"?><svg xmlns=\"x\"/>", "<svg/>", "< x"}) {
        EXPECT_FALSE(isWebPage(picture)) << picture;
    }
}

}  // namespace
}  // namespace quill
