// quillmor-cli collect, as a seller runs it: a list file in, a Taobao Assistant CSV file and its
// pictures out, against the sandbox marketplace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "common/gbk_text.h"
#include "engine/csv_row.h"
#include "support/catalogue_items.h"
#include "support/csv_reader.h"
#include "support/program_run.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

extern char** environ;

namespace quill {
namespace {

std::string listLine(int k, const std::string& itemHost) {
    const std::string id = std::to_string(41000000000LL + k);
    return "item " + std::to_string(k) + "||" + id + "||1.00||http://" + itemHost +
           "/item.htm?id=" + id + "\r\n";
}

class CliCollect : public ::testing::Test {
  protected:
    CliCollect() : sandbox_({"--write-home", home_.path()}) { home_.write("out/.keep", ""); }

    // Items 1 to 8 cover every kind of item the catalogue has.
    void writeList(int first = 1, int last = 8) {
        std::string text;
        for (int k = first; k <= last; ++k) {
            text += listLine(k, sandbox_.itemHost());
        }
        home_.write("list.txt", text);
    }
    void writeOptions(const std::string& utf8Ini) {
        home_.write("options/options.ini", utf8ToGbk(utf8Ini));
    }

    test::ProgramResult collect(const std::string& out = "out/items.csv", int interruptAfterMs = -1,
                                std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--home",       home_.path(),           "collect",
                                      "--list",       home_.file("list.txt"), "--out",
                                      home_.file(out)};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runProgram(QUILLMOR_CLI_BIN, args, interruptAfterMs);
    }
    test::ProgramResult collectUntil(int signalNumber, const std::function<bool()>& when,
                                     std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--home",
                                      home_.path(),
                                      "collect",
                                      "--list",
                                      home_.file("list.txt"),
                                      "--out",
                                      home_.file("out/items.csv")};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runProgram(QUILLMOR_CLI_BIN, args, signalNumber, when);
    }
    // The item ids of the journal's whole row lines.
    std::vector<std::string> journaledIds() const {
        std::vector<std::string> ids;
        const std::string text = test::readFile(home_.file("out/items.csv.journal"));
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
             at = end + 1) {
            std::istringstream line(text.substr(at, end - at));
            std::string mark, position, id;
            if (line >> mark >> position >> id && mark == "row") {
                ids.push_back(id);
            }
        }
        return ids;
    }
    std::vector<test::CsvRecord> csv() const {
        return test::readCsv(test::readFile(home_.file("out/items.csv")));
    }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

TEST_F(CliCollect, Version4RowsWithPicturesAndDescriptionFiles) {
    writeList();
    writeOptions("[DL_PIC]\r\ndownload=真\r\ntaobao_only=假\r\nfall=2\r\n[SAVE]\r\ntype=4\r\n");
    const auto result = collect();
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("下载完成！成功： 8 失败：0"), std::string::npos) << result.out;

    const auto records = csv();
    ASSERT_EQ(records.size(), 1u + 8u);
    const std::string pictureFolder = home_.file("out/items");
    const auto catalogue = test::catalogueItems(sandbox_);
    std::set<std::string> titles, ids;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i].size(), 46u) << i;
        if (i == 0) {
            continue;
        }
        const auto& row = records[i];
        titles.insert(gbkToUtf8(row[0]));
        // The row's fields are its own item's, not another's of the same run.
        ids.insert(row[test::kIdColumn]);
        ASSERT_TRUE(catalogue.contains(row[test::kIdColumn])) << row[test::kIdColumn];
        const auto& item = catalogue.at(row[test::kIdColumn]);
        EXPECT_EQ(row[1], item.cid) << row[test::kIdColumn];
        EXPECT_EQ(row[7], item.price) << row[test::kIdColumn];
        EXPECT_EQ(row[9], item.num) << row[test::kIdColumn];
        EXPECT_EQ(row[43], row[test::kIdColumn]);
        EXPECT_EQ(row[45], "http://" + sandbox_.mallItemHost() +
                               "/item.htm?id=" + row[test::kIdColumn] + "&");
        EXPECT_TRUE(row[37] == ";" || row[37].ends_with(";;")) << row[37];
        EXPECT_TRUE(row[41].ends_with(";;")) << row[41];
        // Every picture entry names a stored picture of a real format.
        static const std::regex entry("([0-9a-f]{32}):(0:[0-9]+:|1:0:[^|]*)\\|;");
        for (std::sregex_iterator it(row[35].begin(), row[35].end(), entry), end; it != end; ++it) {
            const std::string bytes = test::readFile(pictureFolder + "/" + (*it)[1].str() + ".tbi");
            EXPECT_TRUE(bytes.starts_with("\xFF\xD8") || bytes.starts_with("\x89PNG") ||
                        bytes.starts_with("GIF8"))
                << (*it)[1];
        }
        // Description pictures point at files that exist.
        static const std::regex reference("file://([^\"]*?\\.(jpg|png|gif))");
        for (std::sregex_iterator it(row[24].begin(), row[24].end(), reference), end; it != end;
             ++it) {
            EXPECT_TRUE(test::fileExists(gbkToUtf8((*it)[1].str()))) << (*it)[1];
        }
        EXPECT_EQ(row[24].find("\r\n"), std::string::npos);
        EXPECT_EQ(row[24].find(','), std::string::npos) << "commas become full-width";
    }
    // The title cleaning, seen from outside: "&amp;amp;" is one space, "&apos;" a quote, and
    // the marks the importer cannot take are spaces.
    bool sawApostrophe = false;
    for (const std::string& title : titles) {
        EXPECT_EQ(title.find_first_of("*|<>.?"), std::string::npos) << title;
        EXPECT_EQ(title.find("amp;"), std::string::npos) << title;
        sawApostrophe |= title.find('\'') != std::string::npos;
    }
    EXPECT_TRUE(sawApostrophe);
    EXPECT_EQ(ids.size(), 8u) << "an item has two rows";
    EXPECT_NE(result.out.find("描述图片 字节集为0 已经删除"), std::string::npos)
        << "the empty picture is deleted by the failure mode";
}

TEST_F(CliCollect, OutputThatGoesAwayLeavesTheRunToFinish) {
    writeList(1, 3);
    // The reader of the log leaves after its first byte: the run still writes its file.
    const std::string command = "'" + std::string(QUILLMOR_CLI_BIN) + "' --home '" + home_.path() +
                                "' collect --list '" + home_.file("list.txt") + "' --out '" +
                                home_.file("out/items.csv") +
                                "' | head -c 1 >/dev/null; echo \"${PIPESTATUS[0]}\"";
    const auto result = test::runProgram("/bin/bash", {"-c", command});
    EXPECT_EQ(result.out, "0\n") << result.err;
    EXPECT_EQ(csv().size(), 3u + 3u);  // the 5.X header's three lines and the three items
}

// A reader that never reads (a pager left open, a full pipe) does not keep Ctrl-C from
// stopping the run: the log waits in the program, not in its workers.
TEST_F(CliCollect, AnInterruptEndsTheRunWhenNobodyReadsItsOutput) {
    writeList(1, 8);
    ASSERT_TRUE(sandbox_.setFaults("reset=1&latency_ms=100"));
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    // The smallest pipe, full before the program writes its first line.
    const int size = ::fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(size, 0);
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    while (::write(pipeEnds[1], std::string(512, 'x').data(), 512) > 0) {
    }
    ::fcntl(pipeEnds[1], F_SETFL, 0);
    const std::string errPath = home_.file("err.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::vector<std::string> args{QUILLMOR_CLI_BIN, "--home",
                                        home_.path(),     "collect",
                                        "--list",         home_.file("list.txt"),
                                        "--out",          home_.file("out/items.csv")};
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, QUILLMOR_CLI_BIN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    const auto exited = [&](std::chrono::seconds limit, int& status) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    // Until an item is copied all the same.
    int status = 0;
    for (int waited = 0; waited < 15000 && journaledIds().empty(); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGINT);
    const bool ended = exited(std::chrono::seconds(10), status);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeEnds[0]);
    ASSERT_TRUE(ended) << "still running 10 s after Ctrl-C";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 130);
    EXPECT_NE(test::readFile(errPath).find("已停止"), std::string::npos);
    EXPECT_FALSE(journaledIds().empty()) << "the copied items are kept";
}

TEST_F(CliCollect, Version5HasThreeHeaderLinesAnd44Columns) {
    writeList(1, 3);
    const auto result = collect();
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const auto records = csv();
    ASSERT_EQ(records.size(), 3u + 3u);
    for (const auto& record : records) {
        EXPECT_EQ(record.size(), 44u);
    }
    EXPECT_EQ(records[1][0], "title");
}

// Exit 0 only when every item was copied; 2 when the run ended with failures, which are
// listed beside the CSV file; an earlier CSV file survives a run that copied nothing.
TEST_F(CliCollect, ExitStatusSaysWhetherEveryItemWasCopied) {
    const std::string gone = "gone||1||1.00||http://x/item.htm?id=1\r\n";
    const auto keys = sandbox_.credentials();
    struct Case {
        const char* name;
        std::string faults;
        std::string list;
        int status;
        int rows;             // in the CSV file, -1: the earlier file is kept
        std::string failed;   // the failed list's content
        const char* outLine;  // in the log
    };
    const Case cases[] = {
        {"a key refused for good", "key_error=" + keys[0].appKey + ":25",
         listLine(1, sandbox_.itemHost()) + listLine(2, sandbox_.itemHost()), 0, 2, "",
         "第1组App参数无法使用"},
        {"entries without a key or a secret", "vendor_incomplete=1",
         listLine(1, sandbox_.itemHost()), 0, 1, "", "已略过 2 组缺少appkey或appsecret的App参数"},
        {"an item that is gone", "", listLine(1, sandbox_.itemHost()) + gone, 2, 1, gone,
         "  失败原因：第：2/2 个宝贝 淘宝接口 宝贝不存在或已删除"},
        {"nothing copied", "", gone, 2, -1, gone, "没有采集成功的宝贝"},
        {"a service error that does not clear", "service_error_items=" + test::catalogueId(2),
         listLine(1, sandbox_.itemHost()) + listLine(2, sandbox_.itemHost()), 2, 1,
         listLine(2, sandbox_.itemHost()),
         "  失败原因：第：2/2 个宝贝 淘宝接口 答复错误：code=15 msg=Remote service error "
         "sub_code=isv.item-get-service-error:ITEM_SERVICE_ERROR"},
        {"every key refused for good",
         "key_error=" + keys[0].appKey + ":25," + keys[1].appKey + ":29," + keys[2].appKey + ":11",
         listLine(1, sandbox_.itemHost()), 2, -1, listLine(1, sandbox_.itemHost()),
         "没有可用的App参数了"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sandbox_.setFaults("reset=1&" + c.faults));
        home_.write("list.txt", c.list);
        home_.write("out/items.csv", "an earlier run's file");
        const auto result = collect("out/items.csv", -1, {"--replace"});
        EXPECT_EQ(result.exitStatus, c.status) << result.err;
        EXPECT_NE(result.out.find(c.outLine), std::string::npos) << result.out;
        if (c.rows < 0) {
            EXPECT_EQ(test::readFile(home_.file("out/items.csv")), "an earlier run's file");
            EXPECT_NE(result.err.find("原有的文件保持不变"), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(csv().size(), 3u + c.rows);  // the 5.X header has three lines
        }
        const std::string failedList = home_.file("out/items.failed.txt");
        EXPECT_EQ(test::readFile(failedList), c.failed);
        EXPECT_EQ(result.err.find("items.failed.txt") != std::string::npos, !c.failed.empty())
            << result.err;
    }
}

TEST_F(CliCollect, FailedListRetriesExactlyTheFailedItems) {
    writeList(1, 4);
    ASSERT_TRUE(sandbox_.setFaults("block_page_items=" + test::catalogueId(2) + "," +
                                   test::catalogueId(4)));
    const auto first = collect();
    ASSERT_EQ(first.exitStatus, 2) << first.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.failed.txt")),
              listLine(2, sandbox_.itemHost()) + listLine(4, sandbox_.itemHost()));

    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    const auto retry =
        test::runProgram(QUILLMOR_CLI_BIN, {"--home", home_.path(), "collect", "--list",
                                            home_.file("out/items.failed.txt"), "--out",
                                            home_.file("out/retry.csv")});
    ASSERT_EQ(retry.exitStatus, 0) << retry.err;
    const auto records = test::readCsv(test::readFile(home_.file("out/retry.csv")));
    ASSERT_EQ(records.size(), 3u + 2u);
    const std::size_t idColumn = test::csvColumn(OutputVersion::Assistant5, "数字ID");
    std::set<std::string> ids{records[3][idColumn], records[4][idColumn]};
    EXPECT_EQ(ids, (std::set<std::string>{test::catalogueId(2), test::catalogueId(4)}));
    EXPECT_FALSE(test::fileExists(home_.file("out/retry.failed.txt")));
}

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

TEST_F(CliCollect, InterruptStopsTheRunAndWritesNothing) {
    struct Case {
        const char* name;
        std::string faults;
        int interruptAfterMs;
    };
    // With the latency, the credentials alone take 0.4 s and the first item six calls more:
    // the interrupt comes after the start of the run and long before its end.
    const Case cases[] = {
        {"every gateway call silent", "stall_items=*", 500},
        {"in the middle of the pictures", "latency_ms=400", 1500},
    };
    writeList();
    for (const Case& c : cases) {
        ASSERT_TRUE(sandbox_.setFaults("reset=1&" + c.faults));
        const auto result = collect("out/items.csv", c.interruptAfterMs);
        EXPECT_EQ(result.exitStatus, 130) << c.name;
        EXPECT_NE(result.err.find("已停止"), std::string::npos) << c.name << result.err;
        EXPECT_EQ(result.out.find("下载完成！成功："), std::string::npos) << c.name;
        // Neither the CSV file nor a half-written one under another name: only the journal
        // that a later run continues.
        for (const auto& entry : std::filesystem::directory_iterator(home_.file("out"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find("items.csv") == std::string::npos || name == "items.csv.journal")
                << c.name << ": " << entry.path();
        }
    }
}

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
