// Where the CSV file's description references send Taobao Assistant: this computer's paths,
// Wine's drive Z:, or the Windows folder the file is carried to.

#include "engine/picture_reference.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "common/windows_folder.h"

namespace quill {
namespace {

TEST(WindowsFolder, DrivesAndSharesAreTakenInWindowsForm) {
    struct Case {
        const char* typed;   // UTF-8
        const char* folder;  // empty: refused
    };
    const Case cases[] = {
        {"D:\\淘宝\\", "D:\\淘宝\\"},
        {"d:/淘宝", "d:\\淘宝\\"},
        {"  E:\\ ", "E:\\"},
        {"\\\\nas\\share\\shop", "\\\\nas\\share\\shop\\"},
        {"//nas/share", "\\\\nas\\share\\"},
        {"C:\\乗", "C:\\乗\\"},  // its trail byte is "\\": not the end of the folder
        {"淘宝", ""},
        {"D:", ""},  // the drive's current folder, not one place
        {"D:淘宝", ""},
        {"\\淘宝", ""},
        {"/home/seller", ""},
        {"\\\\nas", ""},
        {"\\\\nas\\", ""},
        {"\\\\\\share", ""},
        {"\\\\?\\D:\\x", ""},
        {"D:\\a:b", ""},
        {"D:\\a*b", ""},
        {"D:\\a\tb", ""},
        {"D:\\con\\", ""},  // a device, not a folder
        {"D:\\x\\Lpt1.txt\\", ""},
        {"D:\\a\\\\b\\", ""},  // a folder without a name
        {"D:\\a.\\", ""},
        {"D:\\console\\", "D:\\console\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbkToUtf8(windowsFolder(utf8ToGbk(c.typed))), c.folder) << c.typed;
    }
}

TEST(PictureReferences, EachStyleNamesThePictureWhereItWillBe) {
    struct Case {
        ReferenceStyle style;
        const char* folder;
        const char* reference;
    };
    const Case cases[] = {
        {ReferenceStyle::ThisComputer, "", "file:///home/s/淘宝/shop/连衣裙/ab.jpg"},
        {ReferenceStyle::Wine, "", "file:///Z:\\home\\s\\淘宝\\shop\\连衣裙\\ab.jpg"},
        {ReferenceStyle::WindowsFolder, "D:\\淘宝", "file:///D:\\淘宝\\shop\\连衣裙\\ab.jpg"},
        {ReferenceStyle::WindowsFolder, "\\\\nas\\货", "file:///\\\\nas\\货\\shop\\连衣裙\\ab.jpg"},
        // Refused before a run starts; should one come through, this computer's paths.
        {ReferenceStyle::WindowsFolder, "淘宝", "file:///home/s/淘宝/shop/连衣裙/ab.jpg"},
    };
    for (const Case& c : cases) {
        OptionsValues settings;
        settings.referenceStyle = c.style;
        settings.referenceFolder = utf8ToGbk(c.folder);
        const PictureReferences references(settings, utf8ToGbk("/home/s/淘宝/shop"));
        EXPECT_EQ(gbkToUtf8(references(utf8ToGbk("连衣裙"), "ab.jpg")), c.reference)
            << static_cast<int>(c.style) << c.folder;
    }
}

}  // namespace
}  // namespace quill
