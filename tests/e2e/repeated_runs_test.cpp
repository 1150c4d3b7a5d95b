// Runs one after another on one controller: the same list twice gives the same rows and
// nothing of the first run in the second; runs made while a shop walk keeps appending rows
// take the rows present at their start, and the walk ends with all of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "intake/address_intake.h"
#include "support/answered_start.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

constexpr int kItems = 8;

// The data lines of a 4.X CSV file with the picture names from the clock replaced, sorted
// (rows stand in the order their items were completed).
std::vector<std::string> rowBytes(const std::string& csvText) {
    static const std::regex name("[0-9a-f]{32}");
    std::vector<std::string> lines;
    std::size_t start = csvText.find("\r\n") + 2;  // after the header
    for (std::size_t end; (end = csvText.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(std::regex_replace(csvText.substr(start, end - start), name, "#"));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::set<std::string> pictureNames(const std::vector<test::CsvRecord>& rows) {
    static const std::regex entry("([0-9a-f]{32}):");
    std::set<std::string> names;
    for (const auto& row : rows) {
        const std::string& list = row[test::kPictureColumn];
        for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
            names.insert((*it)[1].str());
        }
    }
    return names;
}

TEST(RepeatedRuns, TheSameListTwiceGivesTheSameRowsAndNothingOfTheFirstRun) {
    test::SandboxProcess sandbox;
    test::SandboxCollection run(sandbox);
    run.addCatalogueItems(1, kItems);

    ASSERT_TRUE(run.runToEnd());
    const std::string first = test::readFile(run.target().csvPath);
    const auto firstRows = run.csvRows();
    ASSERT_TRUE(run.runToEnd());
    const std::string second = test::readFile(run.target().csvPath);
    const auto secondRows = run.csvRows();

    // Row for row the same bytes, but for the picture names taken from the clock.
    ASSERT_EQ(secondRows.size(), static_cast<std::size_t>(kItems));
    EXPECT_EQ(rowBytes(second), rowBytes(first));
    EXPECT_EQ(second.substr(0, second.find("\r\n")), first.substr(0, first.find("\r\n")));

    // The second run stored pictures of its own; the first run's stay on disk.
    const std::set<std::string> firstNames = pictureNames(firstRows);
    const std::set<std::string> secondNames = pictureNames(secondRows);
    ASSERT_EQ(secondNames.size(), firstNames.size());
    for (const std::string& name : secondNames) {
        EXPECT_EQ(firstNames.count(name), 0u) << name;
        EXPECT_TRUE(
            test::isWholePicture(test::readFile(run.target().pictureFolder + "/" + name + ".tbi")))
            << name;
    }
    for (const std::string& name : firstNames) {
        EXPECT_TRUE(test::fileExists(run.target().pictureFolder + "/" + name + ".tbi")) << name;
    }

    // Each run counted its own items, from 1, once.
    for (int k = 1; k <= kItems; ++k) {
        EXPECT_EQ(run.linesContaining("第：" + std::to_string(k) + "/8 个宝贝:item "), 2) << k;
    }
    int finished = 0;
    for (const test::RunEvent& e : run.events().events()) {
        if (e.kind == test::RunEvent::Kind::Finished) {
            ++finished;
            EXPECT_EQ(e.counts.total, kItems);
            EXPECT_EQ(e.counts.success, kItems);
        }
    }
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(run.linesContaining("下载完成！成功： 8 失败：0\r\n"), 2);
}

TEST(RepeatedRuns, RunsTakeTheRowsPresentAtTheirStartWhileAShopWalkAppends) {
    test::SandboxProcess sandbox;
    // How many rows the walk can read: the entries of the shop whose links it understands.
    const std::string catalogue =
        test::SandboxProcess::get(sandbox.base() + "control/catalogue").body;
    int shopRows = 0;
    std::istringstream lines(catalogue);
    for (std::string line; std::getline(lines, line);) {
        shopRows += line.starts_with("entry\tputong\t") && line.ends_with("readable=1");
    }
    ASSERT_GT(shopRows, 0);

    // Slow enough that the walk and the first run overlap.
    ASSERT_TRUE(sandbox.setFaults("latency_ms=15"));
    test::SandboxCollection run(sandbox);
    run.options().update([](OptionsValues& v) { v.downloadDescriptionPictures = false; });
    constexpr int kFirstRows = 5;
    run.addCatalogueItems(1, kFirstRows);
    AddressIntake intake(run.itemList(), run.log(), run.endpoints(), run.tasks());
    std::thread walker([&] {
        intake.addToList(sandbox.shop("putong") + "index.htm", IntakeMode::Shop);
        intake.waitForWalks();
    });

    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        run.setCsvName("out/run" + std::to_string(r) + ".csv");
        const std::size_t seen = run.events().count();
        const std::size_t before = run.itemList().size();
        ASSERT_FALSE(test::startAnswered(run.controller()));
        const std::size_t after = run.itemList().size();
        ASSERT_TRUE(run.events().waitForCsvAfter(seen, 300s));
        run.waitForWorkers();

        const auto events = run.events().events();
        RunCounts counts;
        for (std::size_t e = seen; e < events.size(); ++e) {
            if (events[e].kind == test::RunEvent::Kind::Finished) {
                counts = events[e].counts;
            }
        }
        EXPECT_EQ(counts.success, counts.total);
        // The items of the list's first rows (the shop's items may repeat the first ones), each
        // once: some number of rows between the list's size before and after the start.
        std::vector<std::string> copied;
        for (const auto& row : run.csvRows()) {
            copied.push_back(row[test::kIdColumn]);
        }
        const auto listRows = run.itemList().rows();
        bool matched = false;
        for (std::size_t held = before; held <= after && !matched; ++held) {
            std::vector<std::string> items;
            std::set<std::string> seen;
            for (std::size_t i = 0; i < held; ++i) {
                if (seen.insert(listRows[i].itemId).second) {
                    items.push_back(listRows[i].itemId);
                }
            }
            matched = items == copied;
        }
        EXPECT_TRUE(matched) << copied.size() << " rows copied, of " << before << " to " << after
                             << " rows held";
        EXPECT_EQ(counts.total, static_cast<int>(copied.size()));
    }
    walker.join();
    // The walk adds the shop's items that the first rows did not list already.
    std::set<std::string> ids;
    for (const ItemListRow& row : run.itemList().rows()) {
        ids.insert(row.itemId);
    }
    EXPECT_EQ(ids.size(), run.itemList().size()) << "no item listed twice";
    const std::size_t added = run.itemList().size() - kFirstRows;
    EXPECT_LE(added, static_cast<std::size_t>(shopRows));
    EXPECT_EQ(
        run.linesContaining("宝贝下载完成 【共提取了：  " + std::to_string(added) + "  个宝贝】"),
        1);
    EXPECT_EQ(run.linesContaining("已在列表中的 " + std::to_string(shopRows - added) +
                                  " 个宝贝没有重复添加"),
              shopRows > static_cast<int>(added) ? 1 : 0);
}

}  // namespace
}  // namespace quill
