#pragma once
// The run journal beside the CSV file: every copied item's CSV row, appended as it is made,
// so that a run stopped, killed or held up by the call limit continues where it was.
//
// Text lines, each written whole with one write and ended by LF; a kill leaves at most a torn
// last line, which reading ignores. The first line names where the rows' pictures are (a
// digest of the reference prefix), the output version and the run's number of items; the
// second the settings the rows were made with (engine/row_settings.h; a journal of an earlier
// release has none); each further line is one row:
//
//     quillmor-journal 3 <run key> <version> <items>
//     settings =<name> =<value> =<saved> …
//     row <position> <item id> <version> <row length> <checksum> <row, with \ CR LF escaped>
//
// The checksum is the MD5 of the line's fields up to it and the row's own bytes. The rows
// belong to item ids, not to places in a list: a list walked again in another order, or with
// items added, continues the same journal. A line is used only when it is whole and exactly
// the line the writer writes for the row it holds (its checksum and length agree), its version
// is the run's, its item is in the list and no earlier line gave that item.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/journal_file.h"
#include "engine/row_settings.h"
#include "settings/output_version.h"

namespace quill {

// Beside the CSV file: its whole name and ".journal".
std::string journalPath(const std::string& csvPath);

// The run a journal must belong to for its lines to be used.
struct JournalExpectation {
    std::string runKey;  // where the rows' pictures are: rows referring elsewhere would break
    OutputVersion version = OutputVersion::Assistant5;
    std::vector<std::string> itemIds;  // the run's items, each once, in list order
    RowSettings settings;              // what shapes the rows, recorded below the first line
};

struct JournalRow {
    int position = 0;  // the item's place in its run, from 1 (for the reader of the file)
    std::string itemId;
    // As the line gives it: a number of no known version reads as such and matches none.
    OutputVersion version = OutputVersion::Assistant5;
    std::string row;  // the CSV row's bytes, its CR LF included
};

struct JournalScan {
    bool present = false;  // a file is there
    // Its first line names the expected run key and version.
    bool sameRun = false;
    int headerItems = 0;            // the number of items its first line gives
    std::string headerKey;          // its first line's run key and version; empty key: no journal
    OutputVersion headerVersion{};  // none known when there is no first line
    std::optional<RowSettings> recorded;  // none: written before settings were recorded
    int usableRows = 0;                   // lines used (only when sameRun)
    int leftRows = 0;         // whole lines of this run whose item is no longer in the list
    int rowLines = 0;         // whole row lines of any run
    int ignoredLines = 0;     // torn, damaged, of another version, or an item given before
    bool readFailed = false;  // the file could not be read to its end
    // Which items are done (index as in itemIds).
    std::vector<bool> done;
};

// A used line: its row, the byte offset where the line starts and its item (index as in
// itemIds).
struct JournalLine {
    const JournalRow& row;
    std::int64_t offset = 0;
    std::size_t item = 0;
};

// Reads the journal; calls onRow, in file order, for every line that is used. A journal of
// another run key or version uses no line. onRow returns false to end the reading early
// (which then counts as a read failure).
using JournalRowSink = std::function<bool(const JournalLine&)>;
JournalScan scanJournal(const std::string& gbkPath, const JournalExpectation& expected,
                        const JournalRowSink& onRow = {});

// The row of the line at `offset` (as scanJournal gave it); none when it no longer reads as
// one.
std::optional<JournalRow> readJournalRow(std::istream& in, std::int64_t offset);

// What a journal holds without a list to match: its first line's items and its whole row
// lines (each item once); none when it is no journal of this program.
struct JournalSummary {
    int items = 0;
    int rows = 0;
};
std::optional<JournalSummary> summarizeJournal(const std::string& gbkPath);

// Rewrites the journal with this run's header and only the lines it uses, so that later
// lines of a continued run never stand behind unused ones. False when it could not be
// rewritten.
bool compactJournal(const std::string& gbkPath, const JournalExpectation& expected);

// The line for a row, LF included.
std::string journalLine(const JournalRow& row);
// The journal's first line, LF included.
std::string journalHeader(const JournalExpectation& expected);

// Appends whole lines to one journal; thread-safe.
class JournalWriter {
  public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // A new journal holding only the header (an earlier journal is replaced, never another
    // file). False when it cannot be made.
    bool create(const std::string& gbkPath, const JournalExpectation& expected);
    // Continues a journal: a torn last line is cut off first, so that the next line starts
    // on a line of its own.
    bool reopen(const std::string& gbkPath);
    // Writes the line whole, or not at all: a short write is cut back off. False when it
    // was not written.
    bool append(const JournalRow& row);
    void close();

  private:
    std::mutex mutex_;
    int fd_ = -1;
    std::int64_t end_ = 0;  // the size of the whole lines
};

}  // namespace quill
