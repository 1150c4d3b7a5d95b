// The run journal on hostile bytes after its header: torn lines, lines glued together, stray
// escapes, NUL runs, lengths that lie.
//
// Every row the reader hands over must stand in the input as a whole line, at the offset it
// gives, exactly as the writer writes it (never a row the journal did not hold whole), each
// item at most once.
// The input split at "\x01" also gives rows, which a written journal must give back byte for
// byte and in order.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_journal.h"
#include "fuzz_check.h"

namespace {

using fuzz::check;

const std::string& scratchPath() {
    static const std::string path = fuzz::scratchPath("run_journal_fuzz", ".journal");
    return path;
}

quill::JournalExpectation expectation() {
    quill::JournalExpectation expected{
        "0123456789abcdef0123456789abcdef", quill::OutputVersion::Assistant4, {}};
    for (int p = 1; p <= 8; ++p) {
        expected.itemIds.push_back(std::to_string(p));
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const quill::JournalExpectation expected = expectation();
    const std::string path = scratchPath();

    // The bytes as the journal's lines.
    const std::string text = quill::journalHeader(expected) + std::string(input);
    fuzz::writeFile(path, text);
    std::set<std::size_t> items;
    const quill::JournalScan scan =
        quill::scanJournal(path, expected, [&](const quill::JournalLine& line) {
            const quill::JournalRow& row = line.row;
            check(text.compare(static_cast<std::size_t>(line.offset),
                               quill::journalLine(row).size(), quill::journalLine(row)) == 0);
            check(line.offset > 0 && text[static_cast<std::size_t>(line.offset) - 1] == '\n');
            check(items.insert(line.item).second);
            check(line.item < expected.itemIds.size());
            check(row.itemId == expected.itemIds[line.item]);
            return true;
        });
    check(scan.sameRun);
    check(scan.usableRows == static_cast<int>(items.size()));

    // The bytes as rows: written and read back whole.
    std::vector<std::string> rows;
    for (std::size_t at = 0; rows.size() < 8;) {
        const std::size_t cut = input.find('\x01', at);
        rows.emplace_back(input.substr(at, cut == std::string_view::npos ? cut : cut - at));
        if (cut == std::string_view::npos) {
            break;
        }
        at = cut + 1;
    }
    {
        quill::JournalWriter writer;
        check(writer.create(path, expected));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            check(writer.append({static_cast<int>(i + 1), expected.itemIds[i],
                                 quill::OutputVersion::Assistant4, rows[i]}));
        }
    }
    std::size_t next = 0;
    std::ifstream in(path, std::ios::binary);
    quill::scanJournal(path, expected, [&](const quill::JournalLine& line) {
        check(next < rows.size() && line.row.row == rows[next] && line.item == next);
        const std::optional<quill::JournalRow> again = quill::readJournalRow(in, line.offset);
        check(again && again->row == rows[next]);
        ++next;
        return true;
    });
    check(next == rows.size());
    std::remove(path.c_str());
    return 0;
}
