// A setting the user typed wrong in options.ini refuses a copy and a sync alike: a usage error
// (exit 64) with the setting's message, before anything is printed or written.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/gbk_text.h"
#include "support/program_run.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

// Runs collect and sync with one wrong setting at a time and checks that both refuse it in the
// same way. Each round rewrites options.ini, runs the program, and then looks at the exit status,
// the message, the empty standard output and the content of the output folder. All rounds share
// one home, so a file left by one round would also fail the rounds after it.
TEST(CliTypedSettings, AWrongSettingIsAUsageErrorOfEveryCommandThatChecksIt) {
    test::TempFolder home;
    test::SandboxProcess sandbox({"--write-home", home.path()});
    home.write("list.txt", test::catalogueListLine(1, sandbox.itemHost()));
    // This file makes the output folder exist, and it must be the only entry there after every
    // round.
    home.write("out/.keep", "");
    struct Setting {
        const char* name;
        std::string ini;
        // Searched for anywhere in standard error, so it may be just a part of the message, as for
        // the Windows folder.
        std::string message;
    };
    const Setting settings[] = {
        {"a percentage", "[PR_INFO]\r\np_type=真\r\nprice=abc\r\n",
         "“价格调整”的百分比必须是大于0、小于1000000的数字（现在是：abc）"},
        {"decimals", "[PR_INFO]\r\np_type=真\r\nprice=100\r\nprice_num=1.5\r\n",
         "“保留小数位”必须是整数（0、1或2，空着为2）（现在是：1.5）"},
        {"an amount added to prices", "[PR_INFO]\r\np_type=真\r\nprice=100\r\nadd=5元\r\n",
         "“价格调整”加的金额必须是大于-100000000、小于100000000的数字（空着为0）（现在是：5元）"},
        {"a stock number", "[PR_INFO]\r\nn_type=真\r\nnum=12abc\r\n",
         "“库存统一为”的数量必须是不小于0的整数，最多9位（现在是：12abc）"},
        {"a Windows folder", "[EXPORT]\r\nref_style=2\r\nref_folder=abc\r\n",
         "“Windows文件夹”必须是带盘符的完整路径"},
    };
    // No round ever creates this file. A sync of a missing file normally ends in 73, so the 64
    // expected below also shows that settings are checked before the CSV file is.
    const std::string csv = home.file("out/a.csv");
    const std::vector<std::string> commands[] = {
        {"collect", "--list", home.file("list.txt"), "--out", csv},
        {"sync", "--out", csv},
    };
    for (const std::vector<std::string>& command : commands) {
        for (const Setting& setting : settings) {
            SCOPED_TRACE(command[0] + " with " + setting.name);
            // The texts above are UTF-8, while the options file is written in GBK.
            home.write("options/options.ini", utf8ToGbk(setting.ini));
            std::vector<std::string> args{"--home", home.path()};
            args.insert(args.end(), command.begin(), command.end());
            const auto result = test::runProgram(QUILLMOR_CLI_BIN, args);
            EXPECT_EQ(result.exitStatus, 64) << result.err;
            EXPECT_NE(result.err.find(setting.message), std::string::npos) << result.err;
            EXPECT_TRUE(result.out.empty()) << result.out;
            std::set<std::string> written;
            for (const auto& entry : std::filesystem::directory_iterator(home.file("out"))) {
                written.insert(entry.path().filename().string());
            }
            // Comparing the whole folder catches a journal, report or list of failures as well as
            // the CSV file itself.
            EXPECT_EQ(written, std::set<std::string>{".keep"});
        }
    }
}

}  // namespace
}  // namespace quill
