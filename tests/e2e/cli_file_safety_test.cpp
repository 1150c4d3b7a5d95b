// quillmor-cli as a seller meets its files: a CSV file added to whatever its end, files of the
// seller's that only have the journal's name, and the retry's command run as printed.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/gbk_text.h"
#include "support/csv_reader.h"
#include "support/program_run.h"
#include "support/proxy_process.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class CliFileSafety : public ::testing::Test {
  protected:
    CliFileSafety() : sandbox_({"--write-home", home_.path()}) { home_.write("out/.keep", ""); }

    std::string listOf(int first, int last) const {
        std::string text;
        for (int k = first; k <= last; ++k) {
            const std::string id = std::to_string(41000000000LL + k);
            text += "item " + std::to_string(k) + "||" + id + "||1.00||http://" +
                    sandbox_.itemHost() + "/item.htm?id=" + id + "\r\n";
        }
        return text;
    }
    test::ProgramResult collect(const std::string& list, const std::string& out,
                                std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--home",         home_.path(), "collect",      "--list",
                                      home_.file(list), "--out",      home_.file(out)};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runProgram(QUILLMOR_CLI_BIN, args);
    }
    // The command after "重试并追加到CSV文件：", run by the shell with the program on its PATH,
    // from another folder.
    test::ProgramResult runRetry(const std::string& command) {
        const std::string folder = fs::path(QUILLMOR_CLI_BIN).parent_path().string();
        return test::runProgram("/bin/sh",
                                {"-c", "cd / && PATH='" + folder + "':\"$PATH\" " + command});
    }
    static std::string retryCommandIn(const std::string& err) {
        const std::string mark = "重试并追加到CSV文件：";
        const std::size_t at = err.find(mark);
        if (at == std::string::npos) {
            return {};
        }
        std::string command = err.substr(at + mark.size(), err.find('\n', at) - at - mark.size());
        while (!command.empty() && command.back() == '\r') {
            command.pop_back();
        }
        return command;
    }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

// A file whose last row lost its line end keeps every byte, and the new rows start on lines
// of their own; a last row cut inside its quotes is refused by its number, nothing written.
TEST_F(CliFileSafety, AppendingAfterALastRowWithoutItsLineEnd) {
    home_.write("first.txt", listOf(1, 3));
    home_.write("more.txt", listOf(4, 5));
    ASSERT_EQ(collect("first.txt", "out/items.csv").exitStatus, 0);
    std::string earlier = test::readFile(home_.file("out/items.csv"));
    ASSERT_TRUE(earlier.ends_with("\r\n"));
    earlier.resize(earlier.size() - 2);
    home_.write("out/items.csv", earlier);

    const auto appended = collect("more.txt", "out/items.csv", {"--append"});
    ASSERT_EQ(appended.exitStatus, 0) << appended.err;
    const std::string file = test::readFile(home_.file("out/items.csv"));
    EXPECT_TRUE(file.starts_with(earlier + "\r\n"));
    const std::vector<test::CsvRecord> records = test::readCsv(file);
    ASSERT_EQ(records.size(), 3u + 5u);
    for (std::size_t i = 3; i < records.size(); ++i) {
        EXPECT_EQ(records[i].size(), records[1].size()) << "row " << i - 2;
    }

    const std::string open = file + "\"an open quote,1,2";
    home_.write("out/items.csv", open);
    const auto refused = collect("more.txt", "out/items.csv", {"--append"});
    EXPECT_EQ(refused.exitStatus, 73) << refused.err;
    EXPECT_NE(refused.err.find("第 6 行"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("items.csv"), std::string::npos) << refused.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.csv")), open);
    EXPECT_FALSE(test::fileExists(home_.file("out/items.csv.journal")));
}

// What stands at a journal's path and is no journal is the seller's: named and left alone.
// No CSV file or list is named as a journal, and a file named like a temporary stays.
TEST_F(CliFileSafety, FilesWithAJournalsNameAreNeverTaken) {
    const std::string list = listOf(1, 2);
    home_.write("list.txt", list);
    const auto asJournal = collect("list.txt", "out/x.csv.journal");
    EXPECT_EQ(asJournal.exitStatus, 64) << asJournal.err;
    EXPECT_NE(asJournal.err.find(".journal"), std::string::npos) << asJournal.err;
    EXPECT_FALSE(test::fileExists(home_.file("out/x.csv.journal")));
    EXPECT_FALSE(fs::exists(home_.file("out/x")));

    home_.write("out/y.csv.journal", list);
    const auto listAsJournal = collect("out/y.csv.journal", "out/y.csv");
    EXPECT_EQ(listAsJournal.exitStatus, 64) << listAsJournal.err;
    EXPECT_EQ(test::readFile(home_.file("out/y.csv.journal")), list);
    EXPECT_FALSE(test::fileExists(home_.file("out/y.csv")));

    const std::string mine = "my own,csv\r\n1,2\r\n";
    home_.write("out/items.csv.journal", mine);
    home_.write("out/items.csv.part77", list);
    for (std::vector<std::string> extra : {std::vector<std::string>{}, {"--restart"}}) {
        const auto refused = collect("list.txt", "out/items.csv", extra);
        EXPECT_EQ(refused.exitStatus, 73) << refused.err;
        EXPECT_NE(refused.err.find(home_.file("out/items.csv.journal")), std::string::npos)
            << refused.err;
        EXPECT_EQ(test::readFile(home_.file("out/items.csv.journal")), mine);
        EXPECT_FALSE(test::fileExists(home_.file("out/items.csv")));
    }
    fs::remove(home_.file("out/items.csv.journal"));
    const auto run = collect("list.txt", "out/items.csv");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(test::readFile(home_.file("out/items.csv.part77")), list);
}

// The printed retry carries the program's folder, the picture place and the proxy, quoted for
// the shell, and works as printed; a proxy's password is never printed.
TEST_F(CliFileSafety, TheRetryCommandWorksAsPrinted) {
    test::ProxyProcess proxy(test::ProxyKind::Http);
    home_.write("list.txt", listOf(1, 3));
    // Description pictures on: the retried rows show where they reference them.
    home_.write("options/options.ini",
                utf8ToGbk("[DL_PIC]\r\ndownload=真\r\ntaobao_only=假\r\nfall=2\r\n"));
    const std::string failing = "block_page_items=41000000001,41000000002";
    const std::string out = "out/it's $HOME a.csv";
    ASSERT_TRUE(sandbox_.setFaults(failing));
    const auto first = collect("list.txt", out, {"--wine", "--proxy", proxy.address()});
    ASSERT_EQ(first.exitStatus, 2) << first.err;
    const std::string command = retryCommandIn(first.err);
    for (const char* part : {"--home ", "--wine", "--append", "--proxy "}) {
        EXPECT_NE(command.find(part), std::string::npos) << part << " in " << command;
    }
    const int wineReferences = occurrences(test::readFile(home_.file(out)), "file:///Z:");

    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    const int proxied = proxy.requestsFor("/router/rest");
    const auto retried = runRetry(command);
    ASSERT_EQ(retried.exitStatus, 0) << command << "\n" << retried.err;
    const std::string file = test::readFile(home_.file(out));
    EXPECT_EQ(test::readCsv(file).size(), 3u + 3u);
    EXPECT_GT(occurrences(file, "file:///Z:"), wineReferences) << "the retried rows' too";
    EXPECT_GT(proxy.requestsFor("/router/rest"), proxied);

    // With a password: the command leaves it out and says so; added back, it works.
    test::ProxyProcess login(test::ProxyKind::Http, "seller", "s3cret");
    const std::string withPassword =
        "http://seller:s3cret@127.0.0.1:" + std::to_string(login.port());
    ASSERT_TRUE(sandbox_.setFaults(failing));
    const auto second = collect("list.txt", "out/b.csv", {"--proxy", withPassword});
    ASSERT_EQ(second.exitStatus, 2) << second.err;
    EXPECT_EQ(second.err.find("s3cret"), std::string::npos) << second.err;
    std::string again = retryCommandIn(second.err);
    EXPECT_NE(second.err.find("加回 :密码"), std::string::npos) << second.err;
    const std::size_t user = again.find("seller@127.0.0.1");
    ASSERT_NE(user, std::string::npos) << again;
    again.replace(user, 6, "seller:s3cret");
    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    const auto retriedAgain = runRetry(again);
    EXPECT_EQ(retriedAgain.exitStatus, 0) << retriedAgain.err;
    EXPECT_EQ(test::readCsv(test::readFile(home_.file("out/b.csv"))).size(), 3u + 3u);

    // From options.ini: the command needs no --proxy, and the seller is told where it is.
    home_.write("options/options.ini", "[PROXY]\r\nmode=2\r\naddress=" + login.address() +
                                           "\r\nuser=seller\r\npassword=s3cret\r\n");
    ASSERT_TRUE(sandbox_.setFaults(failing));
    const auto third = collect("list.txt", "out/c.csv");
    ASSERT_EQ(third.exitStatus, 2) << third.err;
    EXPECT_EQ(retryCommandIn(third.err).find("--proxy"), std::string::npos) << third.err;
    EXPECT_NE(third.err.find("options.ini"), std::string::npos) << third.err;
    EXPECT_EQ(third.err.find("s3cret"), std::string::npos) << third.err;
}

}  // namespace
}  // namespace quill
