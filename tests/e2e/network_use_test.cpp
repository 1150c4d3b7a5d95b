// Kept connections and an item's pictures downloaded several at once, against the sandbox:
// connections are reused per caller and host, and a run gives the user exactly what the same
// run gives one download after another on connections of their own.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "web/connection_cache.h"
#include "web/http_fetch.h"
#include "web/url_read.h"

namespace quill {
namespace {

TEST(NetworkUse, ACacheKeepsOneConnectionForItsCallersRequests) {
    test::SandboxProcess sandbox;
    const std::string page = sandbox.base() + "news.html";
    for (const bool kept : {true, false}) {
        ASSERT_TRUE(sandbox.setFaults("reset_counts=1"));
        std::optional<ConnectionCache> cache;
        if (kept) {
            cache.emplace();
        }
        ConnectionCache* connections = kept ? &*cache : nullptr;
        HttpFetchOptions options;
        options.connections = connections;
        EXPECT_FALSE(httpFetch(page, options).empty());
        for (int k = 0; k < 3; ++k) {
            EXPECT_FALSE(urlRead(page, {}, nullptr, connections).empty());
        }
        EXPECT_EQ(sandbox.controlValue("requests.total"), "4");
        EXPECT_EQ(sandbox.controlValue("connections.total"), kept ? "1" : "4") << kept;
    }
}

// The run's log as the user reads it, without what differs from run to run: the time, the
// worker's number, the row the last worker to end had (0 for one that had none) and the
// picture names taken from the clock.
std::vector<std::string> comparableLog(const test::SandboxCollection& run) {
    static const std::regex time("[0-9]+年[0-9]+月[0-9]+日([0-9]+时)?([0-9]+分)?([0-9]+秒)?");
    static const std::regex worker("线程：[0-9]+");
    static const std::regex name("[0-9a-f]{32}");
    static const std::regex lastRow("第：[0-9]+(/[0-9]+ 个宝贝 下载完成！成功)");
    // The runs write files of their own names.
    static const std::regex saved("CSV文件已保存：.*");
    std::vector<std::string> lines;
    for (const std::string& line : run.utf8Lines()) {
        std::string text = std::regex_replace(line, time, "T");
        text = std::regex_replace(text, worker, "线程：#");
        text = std::regex_replace(text, lastRow, "第：#$1");
        text = std::regex_replace(text, saved, "CSV文件已保存");
        lines.push_back(std::regex_replace(text, name, "#"));
    }
    return lines;
}

// Every file below the picture folder as (path with clock names replaced, size).
std::multiset<std::pair<std::string, std::intmax_t>> comparableFiles(const std::string& folder) {
    static const std::regex name("[0-9a-f]{32}");
    std::multiset<std::pair<std::string, std::intmax_t>> files;
    for (const auto& [path, size] : test::snapshotFolder(folder)) {
        files.emplace(std::regex_replace(path, name, "#"), size);
    }
    return files;
}

// The sizes of the item's .tbi files in the order of the CSV row's picture list: a picture
// stored under another one's name shows here.
std::vector<std::intmax_t> listedPictureSizes(const test::SandboxCollection& run) {
    static const std::regex entry("([0-9a-f]{32}):");
    std::vector<std::intmax_t> sizes;
    for (const test::CsvRecord& row : run.csvRows()) {
        const std::string& list = row[test::kPictureColumn];
        for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
            sizes.push_back(static_cast<std::intmax_t>(
                test::readFile(run.target().pictureFolder + "/" + (*it)[1].str() + ".tbi").size()));
        }
    }
    return sizes;
}

TEST(NetworkUse, PicturesAtOnceGiveWhatOneAfterAnotherGives) {
    test::SandboxProcess sandbox;
    test::SandboxCollection run(sandbox);
    struct Case {
        bool taobaoSpaceOnly;
        PictureFailureMode mode;
    };
    std::size_t pictureFiles = 0;
    for (const Case& c : {Case{false, PictureFailureMode::Delete},
                          Case{true, PictureFailureMode::RetryThenDelete}}) {
        run.options().update([&](OptionsValues& v) {
            v.taobaoSpaceOnly = c.taobaoSpaceOnly;
            v.pictureFailureMode = c.mode;
        });
        // One item per run, so that its log lines stand alone; every kind of item once.
        for (int k = 1; k <= 8; ++k) {
            const std::string label = std::to_string(k) + (c.taobaoSpaceOnly ? "t" : "a");
            run.itemList().clear();
            run.addCatalogueItems(k, k);
            struct Result {
                std::vector<std::string> log;
                std::map<std::string, test::CsvRecord> rows;
                std::multiset<std::pair<std::string, std::intmax_t>> files;
                std::vector<std::intmax_t> listed;
            };
            std::vector<Result> results;
            for (const NetworkUse use : {NetworkUse{}, NetworkUse{false, 1}}) {
                run.setNetworkUse(use);
                run.setCsvName("out/" + label + (use.keepConnections ? "-kept" : "-own") + ".csv");
                run.lines().clear();
                ASSERT_TRUE(run.runToEnd()) << label;
                run.waitForWorkers();
                results.push_back(Result{comparableLog(run), run.comparableRows(),
                                         comparableFiles(run.target().pictureFolder),
                                         listedPictureSizes(run)});
            }
            EXPECT_EQ(results[0].log, results[1].log) << label;
            EXPECT_EQ(results[0].rows, results[1].rows) << label;
            EXPECT_EQ(results[0].files, results[1].files) << label;
            EXPECT_EQ(results[0].listed, results[1].listed) << label;
            pictureFiles += results[0].files.size();
        }
    }
    EXPECT_GT(pictureFiles, 50u);
}

TEST(NetworkUse, EachWorkerKeepsItsConnectionsForTheWholeList) {
    test::SandboxProcess sandbox;
    test::SandboxCollection run(sandbox);
    run.addCatalogueItems(1, 40);
    ASSERT_TRUE(sandbox.setFaults("reset_counts=1"));
    ASSERT_TRUE(run.runToEnd());
    run.waitForWorkers();
    ASSERT_EQ(run.csvRows().size(), 40u);
    // Five workers with six downloads at once each; the gateway call reuses one of them.
    EXPECT_LE(std::stol(sandbox.controlValue("connections.total")), 35);
    EXPECT_GT(std::stol(sandbox.controlValue("requests.total")), 200);
}

}  // namespace
}  // namespace quill
