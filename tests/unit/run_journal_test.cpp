#include "engine/run_journal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "common/md5_text.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

// Rows with every byte the escaping must carry: CR LF inside a quoted description, a
// backslash, and a GBK character whose second byte is a backslash ("\x95\x5c").
const std::vector<std::string> kRows = {
    "\"a\",1,\"line\r\nbreak\"\r\n",
    "b\\c,\x95\x5c,2\r\n",
    "plain,3\r\n",
};

std::vector<ItemListRow> listOf(std::initializer_list<const char*> ids) {
    std::vector<ItemListRow> rows;
    for (const char* id : ids) {
        rows.push_back({std::string("name ") + id, "1.00", std::string("http://x/?id=") + id, id});
    }
    return rows;
}

JournalExpectation expectationOf(const std::vector<ItemListRow>& rows, int version = 4) {
    JournalExpectation expected{listDigest(rows), version, {}};
    for (const ItemListRow& row : rows) {
        expected.itemIds.push_back(row.itemId);
    }
    return expected;
}

struct Read {
    JournalScan scan;
    std::vector<JournalRow> rows;
};

Read readBack(const std::string& path, const JournalExpectation& expected) {
    Read read;
    read.scan = scanJournal(path, expected, [&](const JournalRow& row) {
        read.rows.push_back(row);
        return true;
    });
    return read;
}

class RunJournal : public ::testing::Test {
  protected:
    RunJournal() : list_(listOf({"11", "22", "33"})), expected_(expectationOf(list_)) {}

    // The header and the rows of positions 1 to 3, as a writer leaves them.
    std::string wellWritten() {
        std::string text = journalHeader(expected_);
        for (int p = 1; p <= 3; ++p) {
            text += journalLine({p, list_[p - 1].itemId, 4, kRows[p - 1]});
        }
        return text;
    }

    test::TempFolder folder_;
    std::vector<ItemListRow> list_;
    JournalExpectation expected_;
};

TEST(ListDigest, IsTheDigestOfTheRowsJoinedAsJournalsStoreIt) {
    // Journals written by earlier versions carry this digest: its bytes must not change.
    const std::vector<ItemListRow> rows{{"a", "1.00", "http://x/?id=1", "1"},
                                        {"\xB1\xA6", "", "", "22"}};
    EXPECT_EQ(listDigest(rows), md5Text("a\x1f"
                                        "1.00\x1fhttp://x/?id=1\x1f"
                                        "1\x1e"
                                        "\xB1\xA6\x1f\x1f\x1f"
                                        "22\x1e"));
    EXPECT_EQ(listDigest({}), md5Text(""));
}

TEST_F(RunJournal, RowsComeBackByteForByteInTheirOrder) {
    const std::string path = folder_.file("out.csv.journal");
    {
        JournalWriter writer;
        ASSERT_TRUE(writer.create(path, expected_));
        ASSERT_TRUE(writer.append({2, "22", 4, kRows[1]}));
        ASSERT_TRUE(writer.append({1, "11", 4, kRows[0]}));
    }
    {
        // A continued journal goes on after the last line.
        JournalWriter writer;
        ASSERT_TRUE(writer.reopen(path));
        ASSERT_TRUE(writer.append({3, "33", 4, kRows[2]}));
    }
    const Read read = readBack(path, expected_);
    EXPECT_TRUE(read.scan.sameRun);
    EXPECT_EQ(read.scan.usableRows, 3);
    EXPECT_EQ(read.scan.ignoredLines, 0);
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].row, kRows[1]);
    EXPECT_EQ(read.rows[1].row, kRows[0]);
    EXPECT_EQ(read.rows[2].row, kRows[2]);
    EXPECT_EQ(read.scan.done, (std::vector<bool>{true, true, true}));
}

// Damage a kill, a power cut or another program can leave: only whole lines of this list and
// version are used, each counted once; the rest is counted as ignored.
TEST_F(RunJournal, DamagedLinesAreIgnoredAndCounted) {
    const std::string header = journalHeader(expected_);
    const std::string line1 = journalLine({1, "11", 4, kRows[0]});
    const std::string line2 = journalLine({2, "22", 4, kRows[1]});
    const std::string line3 = journalLine({3, "33", 4, kRows[2]});
    struct Case {
        const char* name;
        std::string text;
        int used;
        int ignored;
    };
    // The fuzz finding's shape: an empty row whose line lacks the space before the row.
    std::string emptyRowUnseparated = journalLine({1, "11", 4, ""});
    emptyRowUnseparated.erase(emptyRowUnseparated.size() - 2, 1);
    std::string byteChanged = line1;
    byteChanged[byteChanged.find("line")] = 'f';  // the same length, another row
    std::string checksumInCapitals = line1;
    for (std::size_t at = line1.find(' ', 13) + 1; checksumInCapitals[at] != ' '; ++at) {
        checksumInCapitals[at] = static_cast<char>(std::toupper(checksumInCapitals[at]));
    }
    const Case cases[] = {
        {"a torn last line", header + line1 + line2 + line3.substr(0, line3.size() / 2), 2, 1},
        {"a torn line cut short by its LF", header + line1 + line2.substr(0, 20) + "\n" + line3, 2,
         1},
        {"a torn line with the next one after it",
         header + line1 + line2.substr(0, line2.size() - 9) + line3, 1, 1},
        {"foreign lines", header + "hello\n" + line1 + "\n" + std::string(40, '\0') + "\n" + line2,
         2, 3},
        {"another item at a position", header + journalLine({1, "99", 4, kRows[0]}) + line2, 1, 1},
        {"a position beyond the list", header + journalLine({4, "44", 4, kRows[0]}) + line2, 1, 1},
        {"a row of another version", header + journalLine({1, "11", 5, kRows[0]}) + line2, 1, 1},
        {"a position twice", header + line1 + journalLine({1, "11", 4, kRows[1]}), 1, 1},
        {"an unknown escape", header + "row 1 11 4 3 a\\tb\n" + line2, 1, 1},
        {"a length that does not match", header + "row 1 11 4 9 abc\n" + line2, 1, 1},
        {"an empty row without its separator", header + emptyRowUnseparated + line2, 1, 1},
        {"a row byte changed, its length kept", header + byteChanged + line2, 1, 1},
        {"a checksum spelled otherwise", header + checksumInCapitals + line2, 1, 1},
        {"a line of the first journal version", header + "row 1 11 4 5 plain\n" + line2, 1, 1},
    };
    for (const Case& c : cases) {
        const std::string path = folder_.file("damaged.journal");
        folder_.write("damaged.journal", c.text);
        const Read read = readBack(path, expected_);
        EXPECT_TRUE(read.scan.sameRun) << c.name;
        EXPECT_EQ(read.scan.usableRows, c.used) << c.name;
        EXPECT_EQ(read.scan.ignoredLines, c.ignored) << c.name;
        EXPECT_EQ(static_cast<int>(read.rows.size()), c.used) << c.name;
        for (const JournalRow& row : read.rows) {
            EXPECT_EQ(row.row, kRows[static_cast<std::size_t>(row.position - 1)]) << c.name;
        }
    }
}

// Another list (a row added, removed or changed) or another version: no line is used.
TEST_F(RunJournal, AJournalOfAnotherRunUsesNoLine) {
    folder_.write("out.journal", wellWritten());
    const std::string path = folder_.file("out.journal");
    std::vector<ItemListRow> renamed = list_;
    renamed[1].name = "name 22 (new)";
    const JournalExpectation others[] = {
        expectationOf(listOf({"11", "22", "33", "44"})),
        expectationOf(listOf({"11", "22"})),
        expectationOf(renamed),
        expectationOf(list_, 5),
    };
    for (const JournalExpectation& other : others) {
        const Read read = readBack(path, other);
        EXPECT_TRUE(read.scan.present);
        EXPECT_FALSE(read.scan.sameRun);
        EXPECT_EQ(read.scan.usableRows, 0);
        EXPECT_TRUE(read.rows.empty());
        EXPECT_EQ(read.scan.rowLines, 3) << "the rows it holds are still counted";
    }
    EXPECT_FALSE(readBack(folder_.file("none.journal"), expected_).scan.present);

    // A journal of the version before row checksums belongs to no run.
    std::string firstVersion = wellWritten();
    firstVersion.replace(firstVersion.find("quillmor-journal 2"), 18, "quillmor-journal 1");
    folder_.write("old.journal", firstVersion);
    EXPECT_FALSE(readBack(folder_.file("old.journal"), expected_).scan.sameRun);
}

// Continuing after a kill: the torn tail goes before the next line, and unused lines are
// dropped so that a finishing read takes exactly the used ones.
TEST_F(RunJournal, AContinuedJournalStartsOnAWholeLine) {
    const std::string text = wellWritten();
    const std::string line3 = journalLine({3, "33", 4, kRows[2]});
    folder_.write("torn.journal", text.substr(0, text.size() - line3.size() / 2));
    const std::string path = folder_.file("torn.journal");
    {
        JournalWriter writer;
        ASSERT_TRUE(writer.reopen(path));
        ASSERT_TRUE(writer.append({3, "33", 4, kRows[2]}));
    }
    Read read = readBack(path, expected_);
    EXPECT_EQ(read.scan.usableRows, 3);
    EXPECT_EQ(read.scan.ignoredLines, 0);

    folder_.write("mixed.journal", journalHeader(expected_) + "junk\n" +
                                       journalLine({1, "11", 5, kRows[1]}) +
                                       journalLine({2, "22", 4, kRows[1]}));
    const std::string mixed = folder_.file("mixed.journal");
    ASSERT_TRUE(compactJournal(mixed, expected_));
    {
        JournalWriter writer;
        ASSERT_TRUE(writer.reopen(mixed));
        ASSERT_TRUE(writer.append({1, "11", 4, kRows[0]}));
    }
    JournalExpectation finishing = expected_;
    finishing.rowsOfAnyVersion = true;
    read = readBack(mixed, finishing);
    EXPECT_EQ(read.scan.ignoredLines, 0);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].row, kRows[1]);
    EXPECT_EQ(read.rows[1].row, kRows[0]) << "the dropped line of version 5 no longer shadows it";
}

}  // namespace
}  // namespace quill
