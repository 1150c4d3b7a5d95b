#include "support/resume_check.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/collection_run.h"
#include "engine/csv_row.h"

namespace quill::test {
namespace {

JournalExpectation expectationOf(const SandboxCollection& run) {
    return journalExpectationOf(run.itemList().rows(), run.options(), run.target());
}

}  // namespace

JournalSnapshot snapshotJournal(const SandboxCollection& run, const SandboxProcess& sandbox) {
    JournalSnapshot snapshot;
    scanJournal(journalPath(run.target().csvPath), expectationOf(run), [&](const JournalRow& row) {
        snapshot.rows.push_back(row);
        return true;
    });
    for (const JournalRow& row : snapshot.rows) {
        snapshot.callsByItem[row.itemId] = sandbox.controlValue("calls.item." + row.itemId);
    }
    return snapshot;
}

std::set<std::string> pictureNamesOf(const CsvRecord& row) {
    static const std::regex entry("([0-9a-f]{32}):");
    std::set<std::string> names;
    const std::string& list = row.size() > kPictureColumn ? row[kPictureColumn] : std::string();
    for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
        names.insert((*it)[1].str());
    }
    return names;
}

bool checkContinued(const SandboxCollection& run, const SandboxProcess& sandbox,
                    const JournalSnapshot& before) {
    bool whole = true;
    const auto fail = [&](const std::string& what) {
        whole = false;
        ADD_FAILURE() << what;
    };
    const std::string csv = readFile(run.target().csvPath);
    std::string start = csvHeader(OutputVersion::Assistant4);
    for (const JournalRow& row : before.rows) {
        start += row.row;
    }
    if (!csv.starts_with(start)) {
        fail("the file does not start with the journal's " + std::to_string(before.rows.size()) +
             " rows");
    }
    const std::vector<CsvRecord> rows = run.csvRows();
    std::multiset<std::string> ids;
    for (const CsvRecord& row : rows) {
        ids.insert(row.size() > kIdColumn ? row[kIdColumn] : std::string());
        for (const std::string& name : pictureNamesOf(row)) {
            if (!fileExists(run.target().pictureFolder + "/" + name + ".tbi")) {
                fail("a row names a missing picture " + name);
            }
        }
    }
    std::multiset<std::string> listed;
    for (const ItemListRow& row : run.itemList().rows()) {
        listed.insert(row.itemId);
    }
    if (ids != listed) {
        fail("the file holds " + std::to_string(rows.size()) + " rows, not each of the " +
             std::to_string(listed.size()) + " items once");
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
