// Writing the user's files: a replace writes the file a link names and keeps its permissions,
// never turns something other than a regular file into one; one writer per file at a time.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/file_lock.h"
#include "common/file_replace.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

TEST(FileReplace, WritesWhatTheLinkNamesAndKeepsPermissions) {
    test::TempFolder folder;
    folder.write("real/list.txt", "old");
    const std::string real = folder.file("real/list.txt");
    ::chmod(real.c_str(), 0600);
    fs::create_symlink(real, folder.file("link.txt"));

    ASSERT_TRUE(replaceFileContent(folder.file("link.txt"), {"new ", "rows"}));
    EXPECT_TRUE(fs::is_symlink(folder.file("link.txt"))) << "the link was replaced by a file";
    EXPECT_EQ(test::readFile(real), "new rows");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FileReplace, RefusesWhatIsNotARegularFile) {
    test::TempFolder folder;
    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folderPath = folder.file("sub");
    fs::create_directory(folderPath);
    for (const std::string& path : {pipe, folderPath, std::string("/dev/null")}) {
        EXPECT_EQ(replaceableTarget(path), "") << path;
        EXPECT_FALSE(replaceFileContent(path, {"x"})) << path;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A kill between a write and its rename leaves a temporary file; the next writer of the same
// file, holding its lock, removes it, and nothing that is not one.
TEST(FileReplace, LeftoversOfAnInterruptedWriteAreRemoved) {
    test::TempFolder folder;
    const std::vector<std::pair<std::string, bool>> files = {
        {"s.csv.part10961", true},      {"s.csv.part7.e3aked", true}, {"s.csv.part", false},
        {"s.csv.part12x", false},       {"s.csv.partial", false},     {"s.csv.part7.e3ake", false},
        {"s.csv.part7.e3a-ed", false},  {"t.csv.part1", false},       {"s.csv", false},
        {"s.csv.journal.part5", false},
    };
    for (const auto& [name, leftover] : files) {
        folder.write(name, "x");
    }
    fs::create_directory(folder.file("s.csv.part2"));
    fs::create_symlink(folder.file("t.csv.part1"), folder.file("s.csv.part3"));
    removeLeftoverTemporaries(folder.file("s.csv"));
    for (const auto& [name, leftover] : files) {
        EXPECT_EQ(fs::exists(folder.file(name)), !leftover) << name;
    }
    EXPECT_TRUE(fs::is_directory(folder.file("s.csv.part2")));
    EXPECT_TRUE(fs::is_symlink(folder.file("s.csv.part3")));
}

// Given the starts of the file's own content, a file of the user's that only has a
// temporary's name stays.
TEST(FileReplace, OnlyLeftoversThatBeginAsTheFileAreRemovedWhenAsked) {
    test::TempFolder folder;
    const std::vector<std::pair<std::string, bool>> files = {
        {"HEAD,a,b\r\nrow", true},                             // a whole write
        {"HEA", true},                                         // cut short
        {"", true},                                            // killed before its first byte
        {"name||1||1.00||http://x/item.htm?id=1\r\n", false},  // a list of the user's
        {"HEAX", false},
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        folder.write("s.csv.part" + std::to_string(i + 1), files[i].first);
    }
    removeLeftoverTemporaries(folder.file("s.csv"), {"HEAD,a,b\r\n", "OTHER\r\n"});
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(fs::exists(folder.file("s.csv.part" + std::to_string(i + 1))), !files[i].second)
            << files[i].first;
    }
}

// The temporary file is a link to /dev/full, whose writes fail as a full disk's do.
TEST(FileReplace, AFullDiskIsToldApart) {
    test::TempFolder folder;
    folder.write("shop.csv", "old");
    const std::string path = folder.file("shop.csv");
    fs::create_symlink("/dev/full", temporaryPathOf(path));
    const std::string rows(1 << 20, 'x');  // more than the stream's buffer
    WriteFailure failure = WriteFailure::None;
    EXPECT_FALSE(replaceFileContent(
        path,
        [&](std::ostream& out) {
            out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
            return true;
        },
        &failure));
    EXPECT_EQ(failure, WriteFailure::NoRoom);
    EXPECT_EQ(test::readFile(path), "old");

    // Any other failure is not blamed on the disk.
    fs::create_directory(folder.file("taken.csv"));
    EXPECT_FALSE(replaceFileContent(
        folder.file("taken.csv"), [](std::ostream&) { return true; }, &failure));
    EXPECT_EQ(failure, WriteFailure::Other);
}

TEST(FileLock, OneHolderAtATimeWhicheverNameIsUsed) {
    test::TempFolder folder;
    folder.write("shop.csv", "");
    fs::create_symlink(folder.file("shop.csv"), folder.file("alias.csv"));
    FileLock first(folder.file("shop.csv"));
    ASSERT_EQ(first.outcome(), FileLock::Outcome::Held);
    EXPECT_TRUE(FileLock(folder.file("shop.csv")).busy());
    EXPECT_TRUE(FileLock(folder.file("alias.csv")).busy()) << "a link is the same file";
    EXPECT_EQ(FileLock(folder.file("other.csv")).outcome(), FileLock::Outcome::Held);
    first.release();
    EXPECT_EQ(FileLock(folder.file("alias.csv")).outcome(), FileLock::Outcome::Held);
    EXPECT_EQ(FileLock("/nonexistent-folder/x.csv").outcome(), FileLock::Outcome::Unavailable);
}

}  // namespace
}  // namespace quill
