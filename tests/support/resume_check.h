#pragma once
// What a continued run must keep of the run it continues, checked the same way wherever a
// run is stopped and started again:
//
//     const test::JournalSnapshot before = test::snapshotJournal(run, sandbox);
//     ASSERT_TRUE(run.runToEnd());
//     test::checkContinued(run, sandbox, before);   // adds a failure for each fault

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/run_journal.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"

namespace quill::test {

// The journal of the collection's CSV file as a continued run would use it, and how often
// the gateway has been asked for each of its items so far.
struct JournalSnapshot {
    std::vector<JournalRow> rows;  // in file order
    std::map<std::string, std::string> callsByItem;
};
JournalSnapshot snapshotJournal(const SandboxCollection& run, const SandboxProcess& sandbox);

// The picture files (without ".tbi") a row's picture column names.
std::set<std::string> pictureNamesOf(const CsvRecord& row);

// After the continued run has ended: the CSV file holds the journal's rows byte for byte and
// every list item exactly once, in list order, and names only pictures that exist; the gateway was
// not asked again for a journaled item; the journal is gone. False (with failures added)
// when one of these fails.
bool checkContinued(const SandboxCollection& run, const SandboxProcess& sandbox,
                    const JournalSnapshot& before);

}  // namespace quill::test
