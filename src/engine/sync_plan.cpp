/*
 * Turns a CSV path and the current settings into a SyncPlan, or into the problem that prevents it.
 * The settings are checked first, then the file is locked, and only then is it read for its header
 * and item ids. The lock moves into the plan with everything else, so it covers the file from this
 * reading onwards.
 */
#include "engine/sync_plan.h"

#include <unordered_set>

#include "common/file_replace.h"
#include "common/gbk_literal.h"
#include "engine/output_target.h"
#include "engine/sync_journal.h"
#include "settings/price_decimals.h"
#include "settings/run_settings_check.h"

namespace quill {

PlannedSync planSync(const std::string& csvPath, const OptionsValues& options, bool restart) {
    PlannedSync planned;
    if (std::optional<Problem> problem = checkRunSettings(options)) {
        planned.problem = std::move(problem);
        return planned;
    }
    SyncPlan plan;
    plan.csvPath = csvPath;
    plan.lock = FileLock(csvPath);
    if (plan.lock.busy()) {
        planned.problem = Problem{ProblemCode::OutputInUse, csvPath};
        return planned;
    }
    // Only a lock actually held shows that no other run is still writing these temporaries.
    if (plan.lock.outcome() == FileLock::Outcome::Held) {
        // What a kill during an end's writes left: the file's, the report's, the failed list's.
        removeLeftoverTemporaries(csvPath);
        removeLeftoverTemporaries(besideCsv(csvPath, ".sync.csv"), {"宝贝ID,宝贝名称,变化,"_gbk});
        removeLeftoverTemporaries(besideCsv(csvPath, ".failed.txt"));
    }
    std::unordered_set<std::string> seen;
    const SyncCsvRead read = readSyncCsv(csvPath, plan.head, [&](std::string_view record) {
        const std::vector<CsvField> fields = csvFields(record);
        if (plan.head.columns.itemId < fields.size()) {
            const std::string& id = fields[plan.head.columns.itemId].value;
            // Keeps the first appearance of each id in file order: rows A, B, A give the items A,
            // B. Rows without an id are left out, so the plan's total can be below the row count.
            if (!id.empty() && seen.insert(id).second) {
                plan.itemIds.push_back(id);
            }
        }
    });
    if (read != SyncCsvRead::Done) {
        planned.problem = Problem{read == SyncCsvRead::NotOurs ? ProblemCode::SyncCsvNotOurs
                                                               : ProblemCode::SyncCsvUnreadable,
                                  csvPath};
        return planned;
    }
    plan.options = options;
    // Filled by position, so the order must follow the members of the rules. A decimals setting
    // that gives no number of places falls back to kMaxPriceDecimals.
    plan.rules = {options.adjustPrice,
                  options.pricePercent,
                  priceDecimalPlaces(options.priceDecimals).value_or(kMaxPriceDecimals),
                  options.overrideStock,
                  options.stockValue,
                  options.priceAmount,
                  options.priceTail};
    plan.journalFile = syncJournalPath(csvPath);
    plan.reportFile = besideCsv(csvPath, ".sync.csv");
    plan.failedListFile = besideCsv(csvPath, ".failed.txt");
    plan.restart = restart;
    planned.plan = std::move(plan);
    return planned;
}

}  // namespace quill
