/*
 * Compares a collection before and after it is continued. The snapshot must be taken while the
 * journal still exists, and the check made after the continued run has ended, on the same sandbox,
 * whose call counts it compares. Expected items come from the run's list, options and target, as
 * they stand at each call.
 */
#include "support/resume_check.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/collection_run.h"
#include "engine/csv_row.h"
#include "engine/journal_expectation.h"

namespace quill::test {
namespace {

JournalExpectation expectationOf(const SandboxCollection& run) {
    return runItemsOf(run.itemList().rows(), run.options().snapshot(), run.target()).journal;
}

}  // namespace

JournalSnapshot snapshotJournal(const SandboxCollection& run, const SandboxProcess& sandbox) {
    JournalSnapshot snapshot;
    scanJournal(journalPath(run.target().csvPath), expectationOf(run),
                [&](const JournalLine& line) {
                    snapshot.rows.push_back(line.row);
                    return true;
                });
    for (const JournalRow& row : snapshot.rows) {
        // Kept as the text the sandbox gives; the check later compares it for equality only.
        snapshot.callsByItem[row.itemId] = sandbox.controlValue("calls.item." + row.itemId);
    }
    return snapshot;
}

std::set<std::string> pictureNamesOf(const CsvRecord& row) {
    // Matches 32 lowercase hex digits before a colon; group 1 leaves the colon out. The set keeps
    // a name once even if the row repeats it.
    static const std::regex entry("([0-9a-f]{32}):");
    std::set<std::string> names;
    // The conditional yields a temporary string, which the reference keeps alive while the
    // iterators walk it. A row too short for the column gives no names.
    const std::string& list = row.size() > kPictureColumn ? row[kPictureColumn] : std::string();
    for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
        names.insert((*it)[1].str());
    }
    return names;
}

bool checkContinued(const SandboxCollection& run, const SandboxProcess& sandbox,
                    const JournalSnapshot& before) {
    bool whole = true;
    // ADD_FAILURE does not end the function, so one call reports every broken rule.
    const auto fail = [&](const std::string& what) {
        whole = false;
        ADD_FAILURE() << what;
    };
    const std::string csv = readFile(run.target().csvPath);
    for (const JournalRow& row : before.rows) {
        // Searched in the raw file, not the parsed rows, so a change in quoting or encoding shows
        // as well.
        if (csv.find(row.row) == std::string::npos) {
            fail("the file lacks the journal's row of item " + row.itemId);
        }
    }
    const std::vector<CsvRecord> rows = run.csvRows();
    std::vector<std::string> ids;
    for (const CsvRecord& row : rows) {
        // A row too short to have an id adds an empty one, keeping the positions in step for the
        // comparison below.
        ids.push_back(row.size() > kIdColumn ? row[kIdColumn] : std::string());
        for (const std::string& name : pictureNamesOf(row)) {
            if (!fileExists(run.target().pictureFolder + "/" + name + ".tbi")) {
                fail("a row names a missing picture " + name);
            }
        }
    }
    // One comparison covers missing, repeated and misplaced items: for a list 1, 2, 3, the ids 1,
    // 3, 2 and 1, 2, 2, 3 both fail.
    if (ids != expectationOf(run).itemIds) {
        fail("the file holds " + std::to_string(rows.size()) +
             " rows, not each of the list's items once in list order");
    }
    for (const auto& [id, calls] : before.callsByItem) {
        const std::string now = sandbox.controlValue("calls.item." + id);
        if (now != calls) {
            fail("item " + id + " was asked for again (" + calls + " calls, now " + now + ")");
        }
    }
    if (fileExists(journalPath(run.target().csvPath))) {
        fail("the journal outlived the file");
    }
    return whole;
}

}  // namespace quill::test
