// From a run on Linux to Taobao Assistant on Windows or under Wine: every description
// reference names a picture that is there once the folder is copied, every name made from
// page text is one Windows takes, and the package carries the same files under the same names.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/md5_text.h"
#include "support/csv_reader.h"
#include "support/program_run.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"
#include "support/zip_listing.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Runs the command-line program on a temporary home folder and checks the CSV file, pictures and
// package it leaves on disk. The fixture writes the item list and options the program reads, and
// starts a sandbox that is given the same home. Each test then calls collect(), which goes through
// cli() so that every run uses that home, and inspects the results with readers from the test
// support. Text from the CSV file stays in GBK while it is searched and becomes UTF-8 only for
// paths and messages.
constexpr std::size_t kDescription = 24;  // in a 4.X row

class WindowsHandoff : public ::testing::Test {
  protected:
    WindowsHandoff() : sandbox_({"--write-home", home_.path()}) {
        home_.write("out/.keep", "");
        std::string list;
        // Ids run from 41000000001 to 41000000008. They do not fit in 32 bits, hence the LL.
        for (int k = 1; k <= 8; ++k) {
            const std::string id = std::to_string(41000000000LL + k);
            list += "item||" + id + "||1.00||http://" + sandbox_.itemHost() + "/item.htm?id=" + id +
                    "\r\n";
        }
        home_.write("list.txt", list);
        // The option values themselves contain Chinese characters, so the file has to be written
        // in GBK and not as the UTF-8 of this source.
        home_.write("options/options.ini",
                    utf8ToGbk("[DL_PIC]\r\ndownload=真\r\ntaobao_only=假\r\nfall=2\r\n"
                              "[SAVE]\r\ntype=4\r\n"));
    }

    test::ProgramResult cli(std::vector<std::string> arguments) {
        // The home option goes in front of the subcommand, which callers pass as the first
        // argument.
        arguments.insert(arguments.begin(), {"--home", home_.path()});
        return test::runProgram(QUILLMOR_CLI_BIN, arguments);
    }
    test::ProgramResult collect(const std::string& out, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"collect", "--list", home_.file("list.txt"), "--out",
                                              home_.file(out)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return cli(arguments);
    }

    // Every description reference of the CSV file (GBK, as written).
    std::vector<std::string> references(const std::string& csv) const {
        std::vector<std::string> found;
        const auto records = test::readCsv(test::readFile(home_.file(csv)));
        // Starts at 1 to leave out the first record. A record too short to have a description
        // makes at() throw, so it cannot pass unnoticed.
        for (std::size_t i = 1; i < records.size(); ++i) {
            const std::string& desc = records[i].at(kDescription);
            for (std::size_t at = gbkFind(desc, "file://"); at != npos;
                 at = gbkFind(desc, "file://", at + 1)) {
                found.push_back(desc.substr(at, gbkFind(desc, "\"", at) - at));
            }
        }
        return found;
    }

    // Must stay declared before the sandbox, whose constructor arguments use this folder's path.
    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

TEST_F(WindowsHandoff, EveryReferenceNamesAPictureWhereTheFolderIsCopied) {
    struct Case {
        const char* csv;
        std::vector<std::string> arguments;
        std::string prefix;  // UTF-8; replaced by the folder the CSV file sits in here
    };
    const Case cases[] = {
        {"out/here.csv", {}, "file://" + home_.file("out/")},
        {"out/wine.csv", {"--wine"}, "file:///Z:" + home_.file("out/")},
        {"out/windows.csv", {"--windows-folder", "D:/淘宝"}, "file:///D:\\淘宝\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        const auto result = collect(c.csv, c.arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const std::string prefix = replaceAll(utf8ToGbk(c.prefix), "/", "\\");
        const std::vector<std::string> found = references(c.csv);
        // Without a minimum, a description with no references would pass the loop below unchecked.
        ASSERT_GE(found.size(), 4u);
        for (const std::string& reference : found) {
            // Taobao Assistant reads them on Windows: one kind of separator, never the other.
            const bool windows = !std::string(c.csv).ends_with("here.csv");
            ASSERT_TRUE(replaceAll(reference, "/", "\\").starts_with(prefix))
                << gbkToUtf8(reference);
            EXPECT_EQ(gbkContains(reference.substr(8), windows ? "/" : "\\"), false)
                << gbkToUtf8(reference);
            const std::string local =
                home_.file("out/") +
                gbkToUtf8(replaceAll(reference.substr(prefix.size()), "\\", "/"));
            EXPECT_TRUE(test::fileExists(local)) << local;
        }
    }
    // Every name below the picture folders is one Windows takes as it stands.
    for (const auto& entry : fs::recursive_directory_iterator(home_.file("out"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find_first_of("<>:\"\\|?*"), std::string::npos) << name;
        // Windows drops a trailing space or dot, so the file would end up under another name than
        // its reference gives.
        EXPECT_FALSE(name.ends_with(" ") || name.ends_with(".")) << name;
    }
}

TEST_F(WindowsHandoff, ThePackageRoundTrips) {
    ASSERT_EQ(collect("out/shop.csv", {"--wine"}).exitStatus, 0);
    const auto packed = cli({"pack", "--out", home_.file("out/shop.csv")});
    ASSERT_EQ(packed.exitStatus, 0) << packed.err;
    EXPECT_EQ(packed.out, home_.file("out/shop.zip") + "\n");

    const auto entries = test::readZip(home_.file("out/shop.zip"));
    // Maps each entry name to the MD5 of its content; folders end in "/" and have an empty value.
    // "shop/" is entered by hand because the iterator below does not visit the folder it starts
    // from.
    std::map<std::string, std::string> expected = {
        {"shop.csv", md5Text(test::readFile(home_.file("out/shop.csv")))}, {"shop/", ""}};
    for (const auto& entry : fs::recursive_directory_iterator(home_.file("out/shop"))) {
        const std::string name =
            "shop/" + entry.path().lexically_relative(home_.file("out/shop")).generic_string();
        expected[entry.is_directory() ? name + "/" : name] =
            entry.is_directory() ? "" : md5Text(test::readFile(entry.path().string()));
    }
    ASSERT_GT(expected.size(), 20u);
    std::map<std::string, std::string> read;
    for (const auto& [name, entry] : entries) {
        read[name] = entry.md5;
        // Without the flag an unpacking program may read a non-ASCII name in another encoding and
        // create a differently named file.
        EXPECT_TRUE(isAscii(name) || entry.utf8Flag) << name;
    }
    // Comparing whole maps catches a missing entry, an extra one and changed content alike.
    EXPECT_EQ(read, expected);
}

TEST_F(WindowsHandoff, RefusedArgumentsStartNothing) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    // The first folder has no drive letter; the second case gives two options that exclude each
    // other.
    const Case cases[] = {
        {{"--windows-folder", "淘宝"}, 64, "“Windows文件夹”必须是带盘符的完整路径"},
        {{"--wine", "--windows-folder", "D:\\"}, 64, "Usage"},
    };
    for (const Case& c : cases) {
        const auto result = collect("out/refused.csv", c.arguments);
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(test::fileExists(home_.file("out/refused.csv")));
    }
    const auto nothing = cli({"pack", "--out", home_.file("out/none.csv")});
    EXPECT_EQ(nothing.exitStatus, 66);
    EXPECT_NE(nothing.err.find("没有找到要打包的CSV文件"), std::string::npos) << nothing.err;
}

}  // namespace
}  // namespace quill
