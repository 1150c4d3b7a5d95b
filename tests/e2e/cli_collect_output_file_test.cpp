// quillmor-cli collect's CSV file: an existing one added to or replaced only when asked, and one
// run per file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "support/cli_collect_fixture.h"
#include "support/sandbox_collection.h"

namespace quill {
namespace {

// A CSV file that holds rows is added to or replaced only when the seller says so, and the
// failed list's advice adds the retried items to the file that lacks them.
TEST_F(CliCollect, AnExistingCsvIsAddedToOrReplacedOnlyWhenAsked) {
    const auto ids = [&] {
        const auto records = csv();
        const std::size_t idColumn = test::csvColumn(OutputVersion::Assistant5, "数字ID");
        std::multiset<std::string> found;
        for (std::size_t i = 3; i < records.size(); ++i) {
            found.insert(records[i][idColumn]);
        }
        return found;
    };
    const auto idsOf = [](std::initializer_list<int> ks) {
        std::multiset<std::string> out;
        for (int k : ks) {
            out.insert(test::catalogueId(k));
        }
        return out;
    };
    writeList(1, 4);
    ASSERT_TRUE(
        sandbox_.setFaults("reset=1&flaky_times=9&unavailable_items=" + test::catalogueId(2)));
    const auto first = collect();
    ASSERT_EQ(first.exitStatus, 2) << first.err;
    EXPECT_NE(first.err.find("--append"), std::string::npos) << "the retry's command";
    const std::string firstFile = test::readFile(home_.file("out/items.csv"));
    const std::string failedList = home_.file("out/items.failed.txt");
    const std::string failedRows = test::readFile(failedList);
    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    const auto retry = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"--home",
                                      home_.path(),
                                      "collect",
                                      "--list",
                                      failedList,
                                      "--out",
                                      home_.file("out/items.csv")};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runProgram(QUILLMOR_CLI_BIN, args);
    };

    // Without a word: refused at once, nothing touched.
    const auto refused = retry({});
    EXPECT_EQ(refused.exitStatus, 73) << refused.err;
    EXPECT_NE(refused.err.find("--append"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.csv")), firstFile);
    EXPECT_EQ(test::readFile(failedList), failedRows);

    // Added to: the earlier rows byte for byte and first, the retried item after them.
    const auto appended = retry({"--append"});
    ASSERT_EQ(appended.exitStatus, 0) << appended.err;
    EXPECT_TRUE(test::readFile(home_.file("out/items.csv")).starts_with(firstFile));
    EXPECT_EQ(ids(), idsOf({1, 2, 3, 4}));
    EXPECT_FALSE(test::fileExists(failedList));

    // The whole list again: each item's earlier row gives way to its new one.
    ASSERT_EQ(collect("out/items.csv", -1, {"--append"}).exitStatus, 0);
    EXPECT_EQ(ids(), idsOf({1, 2, 3, 4}));

    // Replaced: this run's rows alone.
    writeList(3, 4);
    ASSERT_EQ(collect("out/items.csv", -1, {"--replace"}).exitStatus, 0);
    EXPECT_EQ(ids(), idsOf({3, 4}));

    // Rows of the other version cannot join the file.
    const std::string fiveX = test::readFile(home_.file("out/items.csv"));
    writeOptions("[SAVE]\r\ntype=4\r\n");
    const auto otherVersion = collect("out/items.csv", -1, {"--append"});
    EXPECT_EQ(otherVersion.exitStatus, 73) << otherVersion.err;
    EXPECT_NE(otherVersion.err.find("另一种淘宝助理格式"), std::string::npos) << otherVersion.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.csv")), fiveX);
}

// One run per CSV file: a second run into the file another is writing is refused at once
// (exit 75) and the first goes on; the list file is never taken as the output.
TEST_F(CliCollect, OneRunPerOutputAndNeverOverTheList) {
    writeList(1, 8);
    const std::string listBytes = test::readFile(home_.file("list.txt"));
    const auto sameAsList = collect("list.txt");
    EXPECT_EQ(sameAsList.exitStatus, 64) << sameAsList.err;
    EXPECT_NE(sameAsList.err.find("CSV文件不能和宝贝列表文件是同一个文件"), std::string::npos);
    EXPECT_EQ(test::readFile(home_.file("list.txt")), listBytes);

    ASSERT_TRUE(sandbox_.setFaults("latency_ms=150"));
    std::filesystem::create_directories(home_.file("dl"));
    std::filesystem::create_symlink("s.csv", home_.file("dl/link.csv"));
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        std::string lockFile;  // held by the first run
    };
    const Case cases[] = {
        {"an existing folder", "out/items.csv", "out/items.csv", "out/.items.csv.lock"},
        {"a folder the run makes", "new/items.csv", "new/items.csv", "new/.items.csv.lock"},
        {"a link to a file not made yet", "dl/s.csv", "dl/link.csv", "dl/.s.csv.lock"},
    };
    for (const Case& c : cases) {
        test::ProgramResult first;
        std::thread running([&] { first = collect(c.first); });
        for (int tries = 0; tries < 1000 && !std::filesystem::exists(home_.file(c.lockFile));
             ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const auto second = collect(c.second);
        running.join();
        EXPECT_EQ(second.exitStatus, 75) << c.name << "\n" << second.err;
        EXPECT_NE(second.err.find("另一个采集正在写入这个CSV文件"), std::string::npos)
            << c.name << "\n"
            << second.err;
        EXPECT_TRUE(second.out.empty()) << c.name << "\n" << second.out;
        EXPECT_EQ(first.exitStatus, 0) << c.name << "\n" << first.err;
        EXPECT_EQ(test::readCsv(test::readFile(home_.file(c.first))).size(), 3u + 8u) << c.name;
    }
    // A link is followed, and stays a link.
    EXPECT_TRUE(std::filesystem::is_symlink(home_.file("dl/link.csv")));
    ASSERT_TRUE(sandbox_.setFaults("latency_ms=0"));
    std::filesystem::remove(home_.file("dl/s.csv"));
    const auto throughLink = collect("dl/link.csv");
    EXPECT_EQ(throughLink.exitStatus, 0) << throughLink.err;
    EXPECT_TRUE(std::filesystem::is_symlink(home_.file("dl/link.csv")));
    EXPECT_EQ(test::readCsv(test::readFile(home_.file("dl/s.csv"))).size(), 3u + 8u);
}

}  // namespace
}  // namespace quill
