#pragma once
// The run journal beside the CSV file: every copied item's CSV row, appended as it is made,
// so that a run stopped, killed or held up by the call limit continues where it was.
//
// Text lines, each written whole with one write and ended by LF; a kill leaves at most a torn
// last line, which reading ignores. The first line names the list (a digest of its rows) and
// the output version; each further line is one row:
//
//     quillmor-journal 2 <list digest> <version> <items>
//     row <position> <item id> <version> <row length> <checksum> <row, with \ CR LF escaped>
//
// The checksum is the MD5 of the line's fields up to it and the row's own bytes. A line is
// used only when it is whole and exactly the line the writer writes for the row it holds (its
// checksum and length agree), its position is in the list and holds its item id, its version
// is the run's and its position came first.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/item_list.h"
#include "common/md5_text.h"

namespace quill {

// Beside the CSV file: its whole name and ".journal".
std::string journalPath(const std::string& csvPath);

// What the list's rows are, in order, as one digest.
std::string listDigest(const std::vector<ItemListRow>& rows);

// The same digest, of rows given one at a time.
class ListDigest {
  public:
    void add(const ItemListRow& row);
    std::string text() { return md5_.text(); }

  private:
    Md5Digest md5_;
};

// The run a journal must belong to for its lines to be used.
struct JournalExpectation {
    std::string listDigest;
    int version = 0;
    std::vector<std::string> itemIds;  // by position from 1 (index 0)
    // A finishing run takes its own rows whatever version they were made in (the applied
    // version may change while it runs); a continued run only rows of its version.
    bool rowsOfAnyVersion = false;
};

struct JournalRow {
    int position = 0;  // from 1
    std::string itemId;
    int version = 0;
    std::string row;  // the CSV row's bytes, its CR LF included
};

struct JournalScan {
    bool present = false;  // a file is there
    // Its first line names the expected list and version.
    bool sameRun = false;
    int usableRows = 0;  // lines used (only when sameRun)
    int rowLines = 0;    // whole row lines of any run
    int ignoredLines = 0;
    bool readFailed = false;  // the file could not be read to its end
    // Which positions are done (index position - 1), sized to the expected list.
    std::vector<bool> done;
};

// Reads the journal; calls onRow, in file order, for every line that is used. A journal of
// another list or version uses no line. onRow returns false to end the reading early (which
// then counts as a read failure).
JournalScan scanJournal(const std::string& gbkPath, const JournalExpectation& expected,
                        const std::function<bool(const JournalRow&)>& onRow = {});

// Rewrites the journal with its header and only the lines it uses, so that later lines of
// a continued run never stand behind unused ones. False when it could not be rewritten.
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

    // A new journal holding only the header (an earlier one is replaced). False when it
    // cannot be made.
    bool create(const std::string& gbkPath, const JournalExpectation& expected);
    // Continues a journal: a torn last line is cut off first, so that the next line starts
    // on a line of its own.
    bool reopen(const std::string& gbkPath);
    // Writes the line whole, or not at all: a short write is cut back off. False when it
    // was not written.
    bool append(const JournalRow& row);
    void close();

  private:
    bool appendBytes(std::string_view bytes);
    std::mutex mutex_;
    int fd_ = -1;
    std::int64_t end_ = 0;  // the size of the whole lines
};

}  // namespace quill
