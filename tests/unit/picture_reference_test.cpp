// Where the CSV file's description references send Taobao Assistant: this computer's paths,
// Wine's drive Z:, or the Windows folder the file is carried to.

#include "engine/picture_reference.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/windows_folder.h"
#include "engine/item_fields.h"
#include "engine/item_folder.h"
#include "support/temp_folder.h"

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
        {"D:\\COM0\\", ""},
        {"D:\\lpt0\\", ""},
        {"D:\\CONIN$\\", ""},
        {"D:\\x\\conout$.d\\", ""},
        {"D:\\CON .jpg\\", ""},
        {"D:\\COM¹\\", ""},
        {"D:\\CONIN\\", "D:\\CONIN\\"},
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

namespace quill {
namespace {

// An HTML reader's one pass over an attribute value.
std::string htmlUnescaped(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [reference, character] : kReferences) {
            if (text.substr(i).starts_with(reference)) {
                out += character;
                i += reference.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}

// A file URL reader: the path ends at "#" or "?", and "%" and two hex digits are one byte.
std::string fileUrlPath(std::string_view url, std::string_view scheme) {
    EXPECT_TRUE(url.starts_with(scheme)) << url;
    std::string_view path = url.substr(scheme.size());
    path = path.substr(0, path.find_first_of("#?"));
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 <= path.size()) {
            out += static_cast<char>(std::stoi(std::string(path.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

// Titles as pages write them, in a CSV folder whose own name holds "#", "%" and "&": every
// reference, read by an HTML reader and then as a file URL, names the picture where it lies
// (this computer, Wine) or where the folder is copied to (a Windows folder).
TEST(PictureReferences, EveryReaderFollowsTheReferenceToThePicture) {
    std::string longTitle;
    for (int i = 0; i < 300; ++i) {
        longTitle += i % 50 == 0 ? "#" : "长";
    }
    const std::string titles[] = {
        "AB C D&lt;E&gt;F G", "T恤 &amp; 短裤 #1 100%", "100%纯棉", "say \"hi\"",
        "a&amp;amp;b;c",      "&#26524;汁 ?x=1",        longTitle,
    };
    test::TempFolder folder;
    const std::string shop = folder.file("店 a#b%c&d;e");  // the CSV file's folder, UTF-8
    const std::string pictureFolder = utf8ToGbk(shop + "/items");
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        const std::string itemFolder = itemFolderName(cleanTitle(utf8ToGbk(title)), "2");
        const std::filesystem::path onDisk =
            std::filesystem::path(shop) / "items" / gbkToUtf8(itemFolder) / "ab.jpg";
        std::filesystem::create_directories(onDisk.parent_path());
        folder.write(std::filesystem::relative(onDisk, folder.path()).string(), "jpg");

        const PictureReferences here(pictureFolder);
        EXPECT_TRUE(std::filesystem::is_regular_file(
            gbkToUtf8(fileUrlPath(htmlUnescaped(here(itemFolder, "ab.jpg")), "file://"))));

        OptionsValues wine;
        wine.referenceStyle = ReferenceStyle::Wine;
        const std::string winePath =
            fileUrlPath(htmlUnescaped(PictureReferences(wine, pictureFolder)(itemFolder, "ab.jpg")),
                        "file:///Z:");
        EXPECT_TRUE(std::filesystem::is_regular_file(gbkToUtf8(replaceAll(winePath, "\\", "/"))))
            << gbkToUtf8(winePath);

        OptionsValues windows;
        windows.referenceStyle = ReferenceStyle::WindowsFolder;
        windows.referenceFolder = utf8ToGbk("D:\\淘宝");
        const std::string windowsPath = fileUrlPath(
            htmlUnescaped(PictureReferences(windows, pictureFolder)(itemFolder, "ab.jpg")),
            "file:///");
        const std::string copiedTo = utf8ToGbk("D:\\淘宝\\");
        ASSERT_TRUE(windowsPath.starts_with(copiedTo)) << gbkToUtf8(windowsPath);
        // The CSV's folder is what is copied to D:\淘宝.
        const std::string inCopy = replaceAll(windowsPath.substr(copiedTo.size()), "\\", "/");
        EXPECT_TRUE(std::filesystem::is_regular_file(shop + "/" + gbkToUtf8(inCopy)))
            << gbkToUtf8(windowsPath);
    }
}

}  // namespace
}  // namespace quill
