// quillmor-cli collect continuing a killed or stopped run from its journal.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "engine/csv_row.h"
#include "support/cli_collect_fixture.h"

namespace quill {
namespace {

// A run killed outright (a crash, a power cut) or ended by SIGTERM keeps its copied items in
// the journal; the same command continues without asking for them again. A list of other
// items is refused until --restart.
TEST_F(CliCollect, AKilledRunContinuesAndAChangedListNeedsRestart) {
    writeList(1, 8);
    ASSERT_TRUE(sandbox_.setFaults("reset=1&latency_ms=100"));
    const auto killed = collectUntil(SIGKILL, [&] { return journaledIds().size() >= 2; });
    ASSERT_EQ(killed.exitStatus, 128 + SIGKILL) << killed.err;
    EXPECT_FALSE(test::fileExists(home_.file("out/items.csv")));
    const std::vector<std::string> journaled = journaledIds();
    ASSERT_GE(journaled.size(), 2u);
    std::map<std::string, std::string> calls;
    for (const std::string& id : journaled) {
        calls[id] = sandbox_.controlValue("calls.item." + id);
    }

    ASSERT_TRUE(sandbox_.setFaults("latency_ms=0"));  // the counters stay
    // A kill during a final write leaves its temporary file, cut in its header: the next run
    // clears it.
    home_.write("out/items.csv.part10961", csvHeader(OutputVersion::Assistant5).substr(0, 30));
    auto result = collect();
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("继续上次未完成的采集：已完成 " + std::to_string(journaled.size()) +
                              "/8 个宝贝"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("下载完成！成功： 8 失败：0"), std::string::npos);
    for (const auto& [id, count] : calls) {
        EXPECT_EQ(sandbox_.controlValue("calls.item." + id), count) << id;
    }
    EXPECT_EQ(csv().size(), 3u + 8u);  // the 5.X header has three lines
    EXPECT_FALSE(test::fileExists(home_.file("out/items.csv.journal")));
    EXPECT_FALSE(test::fileExists(home_.file("out/items.csv.part10961")));

    // SIGTERM stops like Ctrl-C: nothing written but the journal.
    ASSERT_TRUE(sandbox_.setFaults("reset=1&latency_ms=100"));
    std::filesystem::remove(home_.file("out/items.csv"));
    result = collectUntil(SIGTERM, [&] { return !journaledIds().empty(); });
    EXPECT_EQ(result.exitStatus, 130) << result.err;
    EXPECT_NE(result.err.find("已停止"), std::string::npos) << result.err;
    EXPECT_FALSE(test::fileExists(home_.file("out/items.csv")));
    EXPECT_FALSE(journaledIds().empty());

    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    writeList(11, 19);  // none of the journal's items
    const std::string journalBefore = test::readFile(home_.file("out/items.csv.journal"));
    result = collect();
    EXPECT_EQ(result.exitStatus, 64);
    EXPECT_NE(result.err.find("它的宝贝都不在现在的宝贝列表中"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--restart"), std::string::npos);
    EXPECT_EQ(test::readFile(home_.file("out/items.csv.journal")), journalBefore);

    result = collectUntil(0, {}, {"--restart"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out.find("继续上次"), std::string::npos);
    for (int k = 11; k <= 19; ++k) {
        const std::string id = std::to_string(41000000000LL + k);
        EXPECT_NE(sandbox_.controlValue("calls.item." + id), "0") << "asked for again: " << id;
    }
    EXPECT_EQ(csv().size(), 3u + 9u);
}

// A journal line that is not exactly what the writer wrote (a byte of its row changed with
// its length kept, or an empty row's line cut short) is never used: its item is asked for
// again and the CSV holds every item's own row once.
TEST_F(CliCollect, AnAlteredJournalLineIsNeverUsed) {
    writeList(1, 8);
    ASSERT_TRUE(sandbox_.setFaults("reset=1&latency_ms=100"));
    const auto killed = collectUntil(SIGKILL, [&] { return journaledIds().size() >= 3; });
    ASSERT_EQ(killed.exitStatus, 128 + SIGKILL) << killed.err;

    const std::string path = home_.file("out/items.csv.journal");
    const std::string text = test::readFile(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at + 1));
    }
    // The header and the settings' record, then the rows.
    constexpr std::size_t kFirstRow = 2;
    ASSERT_TRUE(lines[1].starts_with("settings "));
    ASSERT_GE(lines.size(), kFirstRow + 3);
    const auto fields = [](const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> out(6);
        for (std::string& field : out) {
            in >> field;
        }
        return out;  // row, position, id, version, length, checksum
    };
    std::string& alteredLine = lines[kFirstRow];
    std::string& emptiedLine = lines[kFirstRow + 1];
    const std::vector<std::string> altered = fields(alteredLine);
    const std::vector<std::string> emptied = fields(emptiedLine);
    // A byte in the row's middle, its length kept.
    std::size_t rowStart = 0;
    for (int spaces = 0; spaces < 6; ++spaces) {
        rowStart = alteredLine.find(' ', rowStart) + 1;
    }
    const std::size_t at = rowStart + (alteredLine.size() - rowStart) / 2;
    ASSERT_NE(alteredLine[at], '\\');
    alteredLine[at] = alteredLine[at] == 'Z' ? 'Y' : 'Z';
    // The shape a lax reader once took for an empty row.
    emptiedLine = "row " + emptied[1] + " " + emptied[2] + " " + emptied[3] + " 0\n";
    std::string tampered;
    for (const std::string& line : lines) {
        tampered += line;
    }
    home_.write("out/items.csv.journal", tampered);
    std::map<std::string, std::string> calls;
    for (int k = 1; k <= 8; ++k) {
        const std::string id = std::to_string(41000000000LL + k);
        calls[id] = sandbox_.controlValue("calls.item." + id);
    }

    ASSERT_TRUE(sandbox_.setFaults("latency_ms=0"));
    const auto result = collect();
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const int usable = static_cast<int>(lines.size() - kFirstRow) - 2;
    EXPECT_NE(
        result.out.find("继续上次未完成的采集：已完成 " + std::to_string(usable) + "/8 个宝贝"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("采集记录中有 2 行不完整或无法使用，已略过"), std::string::npos)
        << result.out;
    for (const std::string& id : {altered[2], emptied[2]}) {
        EXPECT_NE(sandbox_.controlValue("calls.item." + id), calls[id])
            << "not asked again: " << id;
    }
    const auto records = csv();
    ASSERT_EQ(records.size(), 3u + 8u);
    const std::size_t idColumn = test::csvColumn(OutputVersion::Assistant5, "数字ID");
    std::set<std::string> ids;
    for (std::size_t i = 3; i < records.size(); ++i) {
        ASSERT_EQ(records[i].size(), records[1].size()) << "a whole row: " << i;
        ids.insert(records[i][idColumn]);
    }
    EXPECT_EQ(ids.size(), 8u) << "every item once";
    EXPECT_FALSE(test::fileExists(path));
}

}  // namespace
}  // namespace quill
