// quillmor-cli collect refusing what the user got wrong before any item is copied.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <functional>

#include "support/cli_collect_fixture.h"

namespace quill {
namespace {

TEST_F(CliCollect, ClearErrorsForWhatTheUserGotWrong) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string out;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"missing list", [&] {}, "out/a.csv", 66, "无法读取宝贝列表文件"},
        {"no base name", [&] { writeList(1, 1); }, "out/.csv", 64, "请检查文件名是否正确！"},
        {"no credentials",
         [&] {
             writeList(1, 1);
             sandbox_.setFaults("vendor_empty=1");
         },
         "out/a.csv", 69, "预定信息 加载失败，请重新启动--"},
        {"a folder at the CSV path, refused before any item is copied",
         [&] {
             writeList(1, 1);
             sandbox_.setFaults("reset=1");
             std::filesystem::create_directories(home_.file("folder-named.csv"));
         },
         "folder-named.csv", 73, "保存路径是一个文件夹，请输入CSV文件名："},
        {"picture folder taken by a file",
         [&] {
             writeList(1, 1);
             home_.write("taken", "a file");
         },
         "taken/a.csv", 73, "无法创建图片文件夹，请检查保存路径："},
        {"a price percentage that is not a number",
         [&] {
             writeList(1, 1);
             writeOptions("[PR_INFO]\r\np_type=真\r\nprice=abc\r\n");
         },
         "out/a.csv", 64, "“价格调整”的百分比必须是大于0、小于1000000的数字（现在是：abc）"},
        // "?" in its place would name one file for every such name, each run replacing the last.
        {"a name GBK cannot hold", [&] { writeList(1, 1); }, "out/\xF0\x9F\x98\x80.csv", 64,
         "无法用GBK编码保存的字符"},
        {"a pipe at the CSV path",
         [&] {
             writeList(1, 1);
             ::mkfifo(home_.file("pipe.csv").c_str(), 0600);
         },
         "pipe.csv", 73, "这个路径不是普通文件"},
        // The journal would be written through the link into the file it names.
        {"a link at the journal's path",
         [&] {
             writeList(1, 1);
             home_.write("victim.txt", "keep me");
             std::filesystem::create_symlink(home_.file("victim.txt"),
                                             home_.file("out/linked.csv.journal"));
         },
         "out/linked.csv", 73,
         "这个路径不是普通文件，不能写入：\r\n" + home_.file("out/linked.csv.journal")},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(home_.file("list.txt"));
        std::filesystem::remove(home_.file("options/options.ini"));
        c.prepare();
        const auto result = collect(c.out);
        EXPECT_EQ(result.exitStatus, c.status) << c.name << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << "\n" << result.err;
        EXPECT_TRUE(result.out.empty()) << c.name << ": no item was started\n" << result.out;
        EXPECT_FALSE(std::filesystem::is_regular_file(home_.file(c.out))) << c.name;
    }
    EXPECT_FALSE(test::fileExists(home_.file("out/?.csv")));
    EXPECT_EQ(test::readFile(home_.file("victim.txt")), "keep me");
}

}  // namespace
}  // namespace quill
