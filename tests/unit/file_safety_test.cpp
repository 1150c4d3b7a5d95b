// Writing the user's files: a replace writes the file a link names and keeps its permissions,
// never turns something other than a regular file into one; one writer per file at a time.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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
