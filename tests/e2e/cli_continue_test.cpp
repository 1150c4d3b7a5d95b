// quillmor-cli collect continuing a stopped run, or adding to an earlier file, when what shapes
// the rows has changed since: refused with the settings named, never mixed into one file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "common/gbk_text.h"
#include "support/catalogue_items.h"
#include "support/csv_reader.h"
#include "support/program_run.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

class CliContinue : public ::testing::Test {
  protected:
    CliContinue() : sandbox_({"--write-home", home_.path()}) {
        std::string list;
        for (int k = 1; k <= 8; ++k) {
            const std::string id = std::to_string(41000000000LL + k);
            list += "item " + std::to_string(k) + "||" + id + "||1.00||http://" +
                    sandbox_.itemHost() + "/item.htm?id=" + id + "\r\n";
        }
        home_.write("list.txt", list);
        home_.write("out/.keep", "");
    }
    void writeOptions(const std::string& utf8Ini) {
        home_.write("options/options.ini", utf8ToGbk(utf8Ini));
    }
    std::vector<std::string> args(const std::string& out, std::vector<std::string> extra) const {
        std::vector<std::string> all{"--home",       home_.path(),           "collect",
                                     "--list",       home_.file("list.txt"), "--out",
                                     home_.file(out)};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }
    test::ProgramResult collect(std::vector<std::string> extra = {},
                                const std::string& out = "out/items.csv") {
        return test::runProgram(QUILLMOR_CLI_BIN, args(out, std::move(extra)));
    }
    int journaledRows() const {
        std::istringstream text(test::readFile(home_.file("out/items.csv.journal")));
        int rows = 0;
        for (std::string line; std::getline(text, line);) {
            rows += line.starts_with("row ");
        }
        return rows;
    }
    // Each row's price over the catalogue's, in percent.
    std::vector<long> pricePercents() const {
        const auto records = test::readCsv(test::readFile(home_.file("out/items.csv")));
        const auto& names = records.at(1);
        const auto column = [&](const char* name) {
            return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                            names.begin());
        };
        const auto facts = test::catalogueItems(sandbox_);
        std::vector<long> percents;
        for (std::size_t i = 3; i < records.size(); ++i) {
            const double price = std::atof(records[i].at(column("price")).c_str());
            const double listed =
                std::atof(facts.at(records[i].at(column("num_id"))).price.c_str());
            percents.push_back(std::lround(price / listed * 100));
        }
        return percents;
    }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

// Stopped at 200 %, the price adjustment turned off: the next run says what changed and how
// to go on; set back it continues, all rows at 200 %; --restart copies the list at 100 %.
TEST_F(CliContinue, ChangedSettingsAreNamedAndNeverMixed) {
    const std::string at200 = "[PR_INFO]\r\np_type=真\r\nprice=200\r\n";
    writeOptions(at200);
    ASSERT_TRUE(sandbox_.setFaults("reset=1&latency_ms=150"));
    const auto stopped = test::runProgram(QUILLMOR_CLI_BIN, args("out/items.csv", {}), SIGTERM,
                                          [&] { return journaledRows() >= 2; });
    ASSERT_EQ(stopped.exitStatus, 130) << stopped.err;
    const std::string journal = test::readFile(home_.file("out/items.csv.journal"));
    ASSERT_TRUE(sandbox_.setFaults("reset=1"));

    writeOptions("[PR_INFO]\r\np_type=假\r\nprice=200\r\n");
    const auto refused = collect();
    EXPECT_EQ(refused.exitStatus, 64) << refused.err;
    EXPECT_NE(refused.err.find("价格调整：原来 200%，现在 不调整"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("改回原来的值"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--restart"), std::string::npos) << refused.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.csv.journal")), journal);
    EXPECT_FALSE(test::fileExists(home_.file("out/items.csv")));

    writeOptions(at200);
    const auto continued = collect();
    ASSERT_EQ(continued.exitStatus, 0) << continued.err;
    EXPECT_NE(continued.out.find("继续上次未完成的采集"), std::string::npos) << continued.out;
    EXPECT_EQ(pricePercents(), std::vector<long>(8, 200));

    // Stopped again, then started over without the adjustment.
    std::filesystem::remove(home_.file("out/items.csv"));
    ASSERT_TRUE(sandbox_.setFaults("reset=1&latency_ms=150"));
    (void)test::runProgram(QUILLMOR_CLI_BIN, args("out/items.csv", {}), SIGTERM,
                           [&] { return journaledRows() >= 2; });
    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    writeOptions("[PR_INFO]\r\np_type=假\r\nprice=200\r\n");
    const auto restarted = collect({"--restart"});
    ASSERT_EQ(restarted.exitStatus, 0) << restarted.err;
    EXPECT_EQ(restarted.out.find("继续上次"), std::string::npos) << restarted.out;
    EXPECT_EQ(pricePercents(), std::vector<long>(8, 100));
}

// A journal an earlier release wrote does not say its settings: refused until the seller says
// they are the same (--continue-anyway) or starts again.
TEST_F(CliContinue, AJournalWithoutItsSettingsIsNotContinuedUnasked) {
    ASSERT_TRUE(sandbox_.setFaults("reset=1&latency_ms=150"));
    const auto stopped = test::runProgram(QUILLMOR_CLI_BIN, args("out/items.csv", {}), SIGTERM,
                                          [&] { return journaledRows() >= 2; });
    ASSERT_EQ(stopped.exitStatus, 130) << stopped.err;
    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    std::string journal = test::readFile(home_.file("out/items.csv.journal"));
    const std::size_t second = journal.find('\n') + 1;
    ASSERT_TRUE(journal.substr(second).starts_with("settings "));
    journal.erase(second, journal.find('\n', second) + 1 - second);
    home_.write("out/items.csv.journal", journal);

    const auto refused = collect();
    EXPECT_EQ(refused.exitStatus, 64) << refused.err;
    EXPECT_NE(refused.err.find("没有记下采集时的设置"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--continue-anyway"), std::string::npos) << refused.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.csv.journal")), journal);

    const auto continued = collect({"--continue-anyway"});
    ASSERT_EQ(continued.exitStatus, 0) << continued.err;
    EXPECT_NE(continued.out.find("继续上次未完成的采集"), std::string::npos) << continued.out;
}

// Rows whose pictures Wine finds as Z:\… and rows referring to this computer's paths cannot
// share a file: --append is refused naming both places; --replace is the seller's way out.
TEST_F(CliContinue, AppendingRowsThatReferToPicturesElsewhereIsRefused) {
    writeOptions("[DL_PIC]\r\ndownload=真\r\ntaobao_only=假\r\nfall=2\r\n");
    const auto wine = collect({"--wine"});
    ASSERT_EQ(wine.exitStatus, 0) << wine.err;
    const std::string file = test::readFile(home_.file("out/items.csv"));
    ASSERT_NE(file.find("file:///Z:"), std::string::npos);

    const auto refused = collect({"--append"});
    EXPECT_EQ(refused.exitStatus, 64) << refused.err;
    EXPECT_NE(refused.err.find("file:///Z:"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("这次采集：file://" + home_.path() + "/out/items/"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.csv")), file);

    ASSERT_EQ(collect({"--wine", "--append"}).exitStatus, 0);
    const auto replaced = collect({"--replace"});
    ASSERT_EQ(replaced.exitStatus, 0) << replaced.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.csv")).find("file:///Z:"), std::string::npos);
}

}  // namespace
}  // namespace quill
