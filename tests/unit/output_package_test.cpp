// The package for the computer with Taobao Assistant: the CSV file and its picture folder in
// one zip file, read back by another reader with the same names and bytes.

#include "engine/output_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_lock.h"
#include "common/gbk_text.h"
#include "common/md5_text.h"
#include "support/temp_folder.h"
#include "support/zip_listing.h"

namespace quill {
namespace {

class OutputPackage : public ::testing::Test {
  protected:
    OutputPackage() {
        folder_.write("淘宝/店铺.csv", "csv bytes");
        folder_.write("淘宝/店铺/0123456789abcdef0123456789abcdef.tbi", "\xFF\xD8jpeg");
        folder_.write("淘宝/店铺/连衣裙 新款/ab12.jpg", "\x89PNG");
        folder_.write("淘宝/店铺/空的/.keep", "");
    }
    OutputTarget target() const {
        return OutputTarget::fromPath(utf8ToGbk(folder_.file("淘宝/店铺.csv")));
    }
    std::string zipPath() const { return folder_.file("淘宝/店铺.zip"); }

    test::TempFolder folder_;
};

TEST_F(OutputPackage, HoldsTheCsvFileAndItsPictureFolderUnderUtf8Names) {
    ASSERT_EQ(writePackage(target()), std::nullopt);
    EXPECT_EQ(gbkToUtf8(packagePath(target().csvPath)), zipPath());
    const auto entries = test::readZip(zipPath());
    const std::map<std::string, std::string> files = {
        {"店铺.csv", "csv bytes"},
        {"店铺/0123456789abcdef0123456789abcdef.tbi", "\xFF\xD8jpeg"},
        {"店铺/连衣裙 新款/ab12.jpg", "\x89PNG"},
        {"店铺/空的/.keep", ""},
    };
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(entries.contains(name)) << name;
        EXPECT_EQ(entries.at(name).md5, md5Text(bytes)) << name;
        EXPECT_FALSE(entries.at(name).folder) << name;
    }
    for (const std::string folder : {"店铺/", "店铺/连衣裙 新款/", "店铺/空的/"}) {
        ASSERT_TRUE(entries.contains(folder)) << folder;
        EXPECT_TRUE(entries.at(folder).folder) << folder;
    }
    EXPECT_EQ(entries.size(), files.size() + 3) << "nothing else: not the package itself";
    for (const auto& [name, entry] : entries) {
        // ASCII names read the same either way; every Chinese one must say it is UTF-8.
        const bool ascii = isAscii(name);
        EXPECT_TRUE(ascii || entry.utf8Flag) << name;
    }
}

TEST_F(OutputPackage, ANewPackageReplacesTheOldOne) {
    ASSERT_EQ(writePackage(target()), std::nullopt);
    folder_.write("淘宝/店铺.csv", "second run");
    ASSERT_EQ(writePackage(target()), std::nullopt);
    EXPECT_EQ(test::readZip(zipPath()).at("店铺.csv").md5, md5Text("second run"));
}

// What a killed pack left (its own temporary file, libzip's beside it: the start of an archive,
// or nothing yet) goes with the next one; a file of the user's that only has such a name stays.
TEST_F(OutputPackage, APackLeavesNoTemporaryFileAndClearsAKilledOnes) {
    folder_.write("淘宝/店铺.zip.part4242", std::string("PK\x03\x04half", 8));
    folder_.write("淘宝/店铺.zip.part4242.e3aked", "");
    folder_.write("淘宝/店铺.zip.part7", "notes of the seller's");
    ASSERT_EQ(writePackage(target()), std::nullopt);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.file("淘宝"))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"店铺", "店铺.csv", "店铺.zip", "店铺.zip.part7"}));
}

TEST_F(OutputPackage, RefusalsNameTheirCause) {
    const OutputTarget missing = OutputTarget::fromPath(folder_.file("none.csv"));
    EXPECT_EQ(writePackage(missing), (Problem{ProblemCode::PackageSourceMissing, missing.csvPath}));

    {
        // A run writing the CSV file holds it.
        FileLock run(target().csvPath);
        ASSERT_FALSE(run.busy());
        EXPECT_EQ(writePackage(target()), (Problem{ProblemCode::OutputInUse, target().csvPath}));
    }
    {
        // Another pack of the same file holds its package, and is named as a pack.
        const std::string package = packagePath(target().csvPath);
        FileLock pack(package);
        ASSERT_FALSE(pack.busy());
        EXPECT_EQ(writePackage(target()), (Problem{ProblemCode::PackageInUse, package}));
    }

    // Names Windows cannot extract as they stand ("\" is its separator: "..\x" would land
    // outside the folder), and one that is not UTF-8: all named, nothing written.
    const std::vector<std::string> names = {"..\\x.jpg", "a:b.jpg", "CON.jpg",    "q?.jpg",
                                            "trail.",    "nul",     "bad\xFF.jpg"};
    for (const std::string& name : names) {
        folder_.write("淘宝/店铺/" + name, "x");
    }
    const std::optional<Problem> refused = writePackage(target());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ProblemCode::PackageNameRefused);
    const std::string detail = gbkToUtf8(refused->detail);
    for (const std::string& name : names) {
        const std::string shown = name.starts_with("bad") ? "店铺/bad" : "店铺/" + name;
        EXPECT_NE(detail.find(shown), std::string::npos) << name << " in " << detail;
    }
    EXPECT_FALSE(test::fileExists(zipPath()));
}

// Every name Windows reads as a device: the number may be 0 or, in UTF-8, "¹²³", and spaces
// before the dot do not make another name.
TEST_F(OutputPackage, EveryDeviceNameIsRefused) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"COM¹.jpg", "COM?.jpg"}, {"lpt³", "lpt?"},        {"com0", "com0"},
        {"LPT0.png", "LPT0.png"}, {"CONIN$", "CONIN$"},    {"conout$.txt", "conout$.txt"},
        {"CON .jpg", "CON .jpg"}, {"COM².jpg", "COM?.jpg"}};
    for (const auto& [name, shown] : names) {
        folder_.write("淘宝/店铺/" + name, "x");
    }
    folder_.write("淘宝/店铺/COM10.jpg", "x");  // no device
    folder_.write("淘宝/店铺/CONSOLE", "x");
    const std::optional<Problem> refused = writePackage(target());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ProblemCode::PackageNameRefused);
    const std::string detail = gbkToUtf8(refused->detail);
    for (const auto& [name, shown] : names) {
        EXPECT_NE(detail.find("店铺/" + shown), std::string::npos) << name << " in " << detail;
    }
    EXPECT_EQ(detail.find("COM10"), std::string::npos) << detail;
    EXPECT_EQ(detail.find("CONSOLE"), std::string::npos) << detail;
    EXPECT_FALSE(test::fileExists(zipPath()));
}

// A link in the picture folder is never followed: the file it names stays out.
TEST_F(OutputPackage, LinksInThePictureFolderStayOut) {
    folder_.write("elsewhere/secret.txt", "not a picture");
    std::filesystem::create_symlink(folder_.file("elsewhere/secret.txt"),
                                    folder_.file("淘宝/店铺/link.jpg"));
    std::filesystem::create_symlink(folder_.file("elsewhere"), folder_.file("淘宝/店铺/dir"));
    ASSERT_EQ(writePackage(target()), std::nullopt);
    const auto entries = test::readZip(zipPath());
    EXPECT_FALSE(entries.contains("店铺/link.jpg"));
    EXPECT_FALSE(entries.contains("店铺/dir/"));
    EXPECT_FALSE(entries.contains("店铺/dir/secret.txt"));
}

TEST_F(OutputPackage, APackageThatCannotBeWrittenIsReported) {
    folder_.write("淘宝/店铺.zip/.keep", "");  // a folder where the package would go
    EXPECT_EQ(writePackage(target()),
              (Problem{ProblemCode::PackageUnwritable, utf8ToGbk(zipPath())}));
}

}  // namespace
}  // namespace quill
