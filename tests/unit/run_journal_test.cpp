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

const std::string kRunKey = md5Text("/pictures/");

JournalExpectation expectationOf(std::vector<std::string> ids,
                                 OutputVersion version = OutputVersion::Assistant4,
                                 const std::string& runKey = kRunKey) {
    return {runKey, version, std::move(ids), {}};
}

struct Read {
    JournalScan scan;
    std::vector<JournalRow> rows;
};

Read readBack(const std::string& path, const JournalExpectation& expected) {
    Read read;
    read.scan = scanJournal(path, expected, [&](const JournalLine& line) {
        read.rows.push_back(line.row);
        return true;
    });
    return read;
}

class RunJournal : public ::testing::Test {
  protected:
    RunJournal() : expected_(expectationOf({"11", "22", "33"})) {}

    // The header and the rows of items 1 to 3, as a writer leaves them.
    std::string wellWritten() {
        std::string text = journalHeader(expected_);
        for (int p = 1; p <= 3; ++p) {
            text +=
                journalLine({p, expected_.itemIds[p - 1], OutputVersion::Assistant4, kRows[p - 1]});
        }
        return text;
    }

    test::TempFolder folder_;
    JournalExpectation expected_;
};

TEST_F(RunJournal, RowsComeBackByteForByteInTheirOrder) {
    const std::string path = folder_.file("out.csv.journal");
    {
        JournalWriter writer;
        ASSERT_TRUE(writer.create(path, expected_));
        ASSERT_TRUE(writer.append({2, "22", OutputVersion::Assistant4, kRows[1]}));
        ASSERT_TRUE(writer.append({1, "11", OutputVersion::Assistant4, kRows[0]}));
    }
    {
        // A continued journal goes on after the last line.
        JournalWriter writer;
        ASSERT_TRUE(writer.reopen(path));
        ASSERT_TRUE(writer.append({3, "33", OutputVersion::Assistant4, kRows[2]}));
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

// The version goes into the file as its number, 4 or 5, as journals already on disk hold it:
// a line made by hand with that number is this version's row, another number is no version's.
TEST_F(RunJournal, TheVersionIsStoredAsItsNumber) {
    for (const auto& [version, number] :
         {std::pair{OutputVersion::Assistant4, "4"}, std::pair{OutputVersion::Assistant5, "5"}}) {
        SCOPED_TRACE(number);
        const JournalExpectation expected = expectationOf({"11"}, version);
        const std::string header = journalHeader(expected);
        EXPECT_TRUE(header.starts_with("quillmor-journal 3 " + kRunKey + " " + number + " 1\n"));
        const std::string fields = std::string("row 1 11 ") + number + " 9 ";
        const std::string byHand = fields + md5Text(fields + "plain,3\r\n") + " plain,3\\r\\n\n";
        EXPECT_EQ(journalLine({1, "11", version, "plain,3\r\n"}), byHand);
        folder_.write("out.csv.journal", header + byHand);
        const Read read = readBack(folder_.file("out.csv.journal"), expected);
        EXPECT_EQ(read.scan.usableRows, 1);
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.rows[0].version, version);
    }
    const JournalExpectation expected = expectationOf({"11"});
    const std::string fields = "row 1 11 6 9 ";
    folder_.write("out.csv.journal", journalHeader(expected) + fields +
                                         md5Text(fields + "plain,3\r\n") + " plain,3\\r\\n\n");
    EXPECT_EQ(readBack(folder_.file("out.csv.journal"), expected).scan.usableRows, 0);
}

// Damage a kill, a power cut or another program can leave: only whole lines of this list and
// version are used, each counted once; the rest is counted as ignored.
TEST_F(RunJournal, DamagedLinesAreIgnoredAndCounted) {
    const std::string header = journalHeader(expected_);
    const std::string line1 = journalLine({1, "11", OutputVersion::Assistant4, kRows[0]});
    const std::string line2 = journalLine({2, "22", OutputVersion::Assistant4, kRows[1]});
    const std::string line3 = journalLine({3, "33", OutputVersion::Assistant4, kRows[2]});
    struct Case {
        const char* name;
        std::string text;
        int used;
        int ignored;
        int left = 0;  // lines of items no longer listed
    };
    // The fuzz finding's shape: an empty row whose line lacks the space before the row.
    std::string emptyRowUnseparated = journalLine({1, "11", OutputVersion::Assistant4, ""});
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
        {"an item no longer listed",
         header + journalLine({1, "99", OutputVersion::Assistant4, kRows[0]}) + line2, 1, 0, 1},
        {"an item at another place",
         header + journalLine({7, "11", OutputVersion::Assistant4, kRows[0]}) + line2, 2, 0},
        {"a row of another version",
         header + journalLine({1, "11", OutputVersion::Assistant5, kRows[0]}) + line2, 1, 1},
        {"an item twice",
         header + line1 + journalLine({3, "11", OutputVersion::Assistant4, kRows[1]}), 1, 1},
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
        EXPECT_EQ(read.scan.leftRows, c.left) << c.name;
        EXPECT_EQ(static_cast<int>(read.rows.size()), c.used) << c.name;
        for (const JournalRow& row : read.rows) {
            EXPECT_EQ(row.row, kRows[static_cast<std::size_t>(std::stoi(row.itemId) / 11 - 1)])
                << c.name;
        }
    }
}

// The rows belong to item ids: a list in another order, with items added or gone, uses the
// rows of its items and counts the others as left.
TEST_F(RunJournal, RowsAreMatchedByItemInAnyOrder) {
    folder_.write("out.journal", wellWritten());
    const std::string path = folder_.file("out.journal");
    const JournalExpectation walkedAgain = expectationOf({"33", "44", "11"});
    const Read read = readBack(path, walkedAgain);
    EXPECT_TRUE(read.scan.sameRun);
    EXPECT_EQ(read.scan.usableRows, 2);
    EXPECT_EQ(read.scan.leftRows, 1);
    EXPECT_EQ(read.scan.ignoredLines, 0);
    EXPECT_EQ(read.scan.done, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(read.scan.headerItems, 3);

    // Rewritten for the new list: its rows, and its number of items in the first line.
    ASSERT_TRUE(compactJournal(path, walkedAgain));
    const Read compacted = readBack(path, walkedAgain);
    EXPECT_EQ(compacted.scan.usableRows, 2);
    EXPECT_EQ(compacted.scan.leftRows, 0);
    EXPECT_EQ(compacted.scan.headerItems, 3);
    EXPECT_EQ(test::readFile(path).substr(0, journalHeader(walkedAgain).size()),
              journalHeader(walkedAgain));
}

// Another CSV version or picture place: no line is used, and the rows it holds still count.
TEST_F(RunJournal, AJournalOfAnotherRunUsesNoLine) {
    folder_.write("out.journal", wellWritten());
    const std::string path = folder_.file("out.journal");
    const JournalExpectation others[] = {
        expectationOf(expected_.itemIds, OutputVersion::Assistant5),
        expectationOf(expected_.itemIds, OutputVersion::Assistant4, md5Text("Z:\\pictures\\")),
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

    // A journal of an earlier version (kept by list order) belongs to no run.
    std::string earlier = wellWritten();
    earlier.replace(earlier.find("quillmor-journal 3"), 18, "quillmor-journal 2");
    folder_.write("old.journal", earlier);
    EXPECT_FALSE(readBack(folder_.file("old.journal"), expected_).scan.sameRun);
}

// Without a list, as a start-up offer reads it: the first line's items and the items done.
TEST_F(RunJournal, ASummaryCountsEachItemOnce) {
    folder_.write("out.journal",
                  wellWritten() + journalLine({1, "11", OutputVersion::Assistant4, kRows[0]}) +
                      journalLine({4, "44", OutputVersion::Assistant5, kRows[0]}) + "torn");
    const std::optional<JournalSummary> summary = summarizeJournal(folder_.file("out.journal"));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->items, 3);
    EXPECT_EQ(summary->rows, 3);
    folder_.write("other.txt", "hello\nrow 1 11 4 0 x\n");
    EXPECT_FALSE(summarizeJournal(folder_.file("other.txt")).has_value());
    EXPECT_FALSE(summarizeJournal(folder_.file("none.journal")).has_value());
}

// Continuing after a kill: the torn tail goes before the next line, and unused lines are
// dropped so that a finishing read takes exactly the used ones.
TEST_F(RunJournal, AContinuedJournalStartsOnAWholeLine) {
    const std::string text = wellWritten();
    const std::string line3 = journalLine({3, "33", OutputVersion::Assistant4, kRows[2]});
    folder_.write("torn.journal", text.substr(0, text.size() - line3.size() / 2));
    const std::string path = folder_.file("torn.journal");
    {
        JournalWriter writer;
        ASSERT_TRUE(writer.reopen(path));
        ASSERT_TRUE(writer.append({3, "33", OutputVersion::Assistant4, kRows[2]}));
    }
    Read read = readBack(path, expected_);
    EXPECT_EQ(read.scan.usableRows, 3);
    EXPECT_EQ(read.scan.ignoredLines, 0);

    folder_.write("mixed.journal", journalHeader(expected_) + "junk\n" +
                                       journalLine({1, "11", OutputVersion::Assistant5, kRows[1]}) +
                                       journalLine({2, "22", OutputVersion::Assistant4, kRows[1]}));
    const std::string mixed = folder_.file("mixed.journal");
    ASSERT_TRUE(compactJournal(mixed, expected_));
    {
        JournalWriter writer;
        ASSERT_TRUE(writer.reopen(mixed));
        ASSERT_TRUE(writer.append({1, "11", OutputVersion::Assistant4, kRows[0]}));
    }
    read = readBack(mixed, expected_);
    EXPECT_EQ(read.scan.ignoredLines, 0);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].row, kRows[1]);
    EXPECT_EQ(read.rows[1].row, kRows[0]) << "the dropped line of version 5 no longer shadows it";
}

// Only a file that begins as the program's journals do is one: any other file at a journal's
// path is the user's, and neither a new journal nor the end of a run touches it.
TEST_F(RunJournal, AFileThatIsNoJournalIsNeverTakenForOne) {
    struct Case {
        const char* name;
        std::string content;
        JournalFileKind kind;
    };
    const Case cases[] = {
        {"this version's", wellWritten(), JournalFileKind::Journal},
        {"an earlier version's", "quillmor-journal 2 abc 4 3\n", JournalFileKind::Journal},
        {"a CSV file", "version 1.00\r\ntitle,cid\r\n", JournalFileKind::Foreign},
        {"a list file", "a||1||1.00||http://x/item.htm?id=1\r\n", JournalFileKind::Foreign},
        {"empty", "", JournalFileKind::Foreign},
        {"the name alone", "quillmor-journal", JournalFileKind::Foreign},
    };
    const std::string path = folder_.file("x.csv.journal");
    EXPECT_EQ(journalFileKind(path), JournalFileKind::None);
    for (const Case& c : cases) {
        folder_.write("x.csv.journal", c.content);
        EXPECT_EQ(journalFileKind(path), c.kind) << c.name;
        JournalWriter writer;
        EXPECT_EQ(writer.create(path, expected_), c.kind == JournalFileKind::Journal) << c.name;
        writer.close();
        if (c.kind == JournalFileKind::Foreign) {
            EXPECT_EQ(test::readFile(path), c.content) << c.name;
            removeJournal(path);
            EXPECT_EQ(test::readFile(path), c.content) << c.name;
        } else {
            EXPECT_EQ(test::readFile(path), journalHeader(expected_)) << c.name;
            removeJournal(path);
            EXPECT_FALSE(test::fileExists(path)) << c.name;
        }
    }
    EXPECT_TRUE(isJournalName("/out/x.csv.journal"));
    EXPECT_FALSE(isJournalName("/out/x.journal.csv"));
}

}  // namespace
}  // namespace quill
