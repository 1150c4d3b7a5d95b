// Under WSL, a CSV file on a Windows drive is imported by Taobao Assistant on that same
// Windows: the pictures' place follows it unless the seller chose one. The system's answers
// are made here, never read.

#include "common/wsl.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "settings/picture_place_default.h"

namespace quill {
namespace {

TEST(Wsl, DetectedFromTheKernelReleaseOrWslsVariables) {
    struct Case {
        WslSigns signs;
        bool wsl;
    };
    const Case cases[] = {
        {{"5.15.153.1-microsoft-standard-WSL2", false, false}, true},
        {{"4.4.0-19041-Microsoft", false, false}, true},  // WSL 1
        {{"6.1.0-18-amd64", true, false}, true},
        {{"6.1.0-18-amd64", false, true}, true},
        {{"6.1.0-18-amd64", false, false}, false},
        {{"", false, false}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runsUnderWsl(c.signs), c.wsl) << c.signs.kernelRelease;
    }
}

TEST(Wsl, DriveMountsNameTheirWindowsFolders) {
    struct Case {
        const char* linux;
        const char* windows;  // empty: none
    };
    const Case cases[] = {
        {"/mnt/d/淘宝/店铺", "D:\\淘宝\\店铺\\"},
        {"/mnt/c", "C:\\"},
        {"/mnt/e/", "E:\\"},
        {"/mnt/wsl/x", ""},  // WSL's own mount, no drive
        {"/mnt/dd/x", ""},
        {"/mnt/", ""},
        {"/home/seller/out", ""},
        {"mnt/d/x", ""},
        {"/mnt/d/a:b", ""},  // a name Windows refuses
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbkToUtf8(wslWindowsFolder(utf8ToGbk(c.linux))), c.windows) << c.linux;
    }
}

TEST(DefaultPicturePlace, FollowsTheCsvFolderUntilOneIsChosen) {
    const WslSigns wsl{"5.15.153.1-microsoft-standard-WSL2", true, true};
    const WslSigns debian{"6.1.0-18-amd64", false, false};
    OptionsValues values;
    followDefaultPicturePlace(values, wsl, utf8ToGbk("/mnt/d/淘宝"));
    EXPECT_EQ(values.referenceStyle, ReferenceStyle::WindowsFolder);
    EXPECT_EQ(gbkToUtf8(values.referenceFolder), "D:\\淘宝\\");

    // The CSV file moved off the drives: back to this computer's paths.
    followDefaultPicturePlace(values, wsl, "/home/seller/out");
    EXPECT_EQ(values.referenceStyle, ReferenceStyle::ThisComputer);
    EXPECT_EQ(values.referenceFolder, "");

    followDefaultPicturePlace(values, debian, "/mnt/d/shop");
    EXPECT_EQ(values.referenceStyle, ReferenceStyle::ThisComputer) << "not WSL: a mount like any";

    // A place chosen on the page or read from options.ini stays.
    values.referenceStyle = ReferenceStyle::Wine;
    values.referencePlaceChosen = true;
    followDefaultPicturePlace(values, wsl, "/mnt/d/shop");
    EXPECT_EQ(values.referenceStyle, ReferenceStyle::Wine);
}

}  // namespace
}  // namespace quill
