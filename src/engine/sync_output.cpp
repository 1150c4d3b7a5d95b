// A sync's end: the CSV file rewritten from the journal, the report and the failed list.

#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "common/file_replace.h"
#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "common/native_path.h"
#include "common/time_text.h"
#include "engine/sync_run.h"
#include "intake/list_file.h"

namespace quill {
namespace {

// Quotes a value only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". None of these bytes can be the second half of a GBK character, so
// searching byte by byte is enough.
std::string reportField(std::string_view value) {
    if (value.find_first_of(",\"\r\n") != std::string_view::npos) {
        return "\"" + replaceAll(value, "\"", "\"\"") + "\"";
    }
    return std::string(value);
}

// The order of the fields must match the heading line in writeOutput. The item id must not be
// empty: a comma is added only once the line has text, so an empty first field would lose its
// separator. writeOutput returns before this call for such rows.
std::string reportLine(std::string_view itemId, const SyncedRow& row) {
    const std::string fields[] = {std::string(itemId), row.title,    syncChangeText(row.change),
                                  row.oldPrice,        row.newPrice, row.oldStock,
                                  row.newStock,        row.note};
    std::string line;
    for (const std::string& field : fields) {
        line += (line.empty() ? "" : ",") + reportField(field);
    }
    return line + "\r\n";
}

void count(SyncCounts& counts, SyncChange change) {
    switch (change) {
        case SyncChange::None:
            ++counts.unchanged;
            break;
        case SyncChange::Price:
            ++counts.price;
            break;
        case SyncChange::Stock:
            ++counts.stock;
            break;
        case SyncChange::PriceAndStock:
            ++counts.price;
            ++counts.stock;
            break;
        case SyncChange::Delisted:
            ++counts.delisted;
            break;
        case SyncChange::ShapeChanged:
            ++counts.shapeChanged;
            break;
        case SyncChange::Failed:
            ++counts.failed;
            break;
    }
}

}  // namespace

// Ends the sync once the gate agrees: ended_ is set and Finishing is announced inside the gate,
// and when it declines no file is touched. After that the order matters: journal closed, CSV file
// and report written, failed list written or removed, and SyncFinished sent last.
void SyncRun::finish() {
    const bool finished = gate_.finish([&] {
        ended_ = true;
        listener_.syncEvent(RunStateChanged{RunState::Finishing, false});
    });
    if (!finished) {
        return;
    }
    // writeOutput opens the same file through a second SyncJournal, which may truncate it. Once
    // this one is closed, a late append returns false instead of writing.
    journal_.close();
    SyncCounts counts;
    std::vector<ItemListRow> failedRows;
    const Written written = writeOutput(counts, failedRows);
    std::error_code error;
    std::string failedList;
    if (failedRows.empty()) {
        // Without failed rows, a list left by an earlier sync would name items that no longer need
        // a retry.
        std::filesystem::remove(nativePath(plan_.failedListFile), error);
    } else if (writeListFile(plan_.failedListFile, failedRows)) {
        failedList = plan_.failedListFile;
        env_.log.append(timeText() + "  失败的宝贝已保存到："_gbk + failedList +
                        "（稍后再同步即可重试，或导入后重新采集）\r\n"_gbk);
    } else {
        listener_.syncEvent(RunProblem{{ProblemCode::FailedListUnwritable, plan_.failedListFile}});
    }
    // The journal is dropped only when the CSV file has its new rows. In the two other branches it
    // stays, so the next sync can use the items already read.
    if (written.csv) {
        // The file has its new rows: a report that could not follow changes nothing in it.
        std::filesystem::remove(nativePath(plan_.journalFile), error);
        // The last line: where the work is, and what it did.
        env_.log.append(
            timeText() + "  同步完成：改价 "_gbk + std::to_string(counts.price) + "，改库存 "_gbk +
            std::to_string(counts.stock) + "，下架 "_gbk + std::to_string(counts.delisted) +
            "，规格变化 "_gbk + std::to_string(counts.shapeChanged) + "，失败 "_gbk +
            std::to_string(counts.failed) + "，未变 "_gbk + std::to_string(counts.unchanged) +
            "  CSV文件："_gbk + plan_.csvPath +
            (written.report ? "  报告："_gbk : "  报告无法写入："_gbk) + plan_.reportFile + "\r\n");
        if (!written.report) {
            listener_.syncEvent(RunProblem{{written.reportFailure == WriteFailure::NoRoom
                                                ? ProblemCode::DiskFull
                                                : ProblemCode::SyncReportUnwritable,
                                            plan_.reportFile}});
        }
    } else if (written.csvFailure == WriteFailure::NoRoom) {
        env_.log.append(timeText() + "  CSV文件写入失败，磁盘已满，原文件没有改动："_gbk +
                        plan_.csvPath + "\r\n");
        listener_.syncEvent(RunProblem{{ProblemCode::DiskFull, plan_.csvPath}});
    } else {
        env_.log.append(timeText() + "  CSV文件写入失败，原文件没有改动，请检查保存路径："_gbk +
                        plan_.csvPath + "\r\n");
        listener_.syncEvent(RunProblem{{ProblemCode::CsvWriteFailed, plan_.csvPath}});
    }
    letGo();
    env_.log.waitUntilDelivered();  // the log's last line comes before the end
    listener_.syncEvent(SyncFinished{counts, plan_.csvPath, written.report ? plan_.reportFile : "",
                                     failedList, written.csv});
}

// Copies the CSV file record by record into its replacement and settles each row on the way: an
// item in the journal gets its new values, one in failures_ keeps its row and is listed as failed,
// and any other row passes through as it was. The counts, the report text and the failed rows are
// gathered in the same pass, so they describe exactly what was written.
SyncRun::Written SyncRun::writeOutput(SyncCounts& counts, std::vector<ItemListRow>& failedRows) {
    Written written;
    // Where each item's line lies in the journal, as it now reads.
    std::unordered_map<std::string, std::int64_t> offsets;
    {
        SyncJournal reader;
        // Opened without restarting, since that would empty the journal; only the offsets are
        // wanted. The inner scope closes this descriptor before the file is read through the
        // stream below.
        if (!reader.open(plan_.journalFile, false, offsets)) {
            return written;
        }
    }
    std::ifstream journal(nativePath(plan_.journalFile), std::ios::binary);
    std::string report = "宝贝ID,宝贝名称,变化,原价格,新价格,原库存,新库存,说明\r\n"_gbk;
    std::unordered_set<std::string> reported;
    counts = SyncCounts{};
    written.csv = replaceFileContent(
        plan_.csvPath,
        [&](std::ostream& out) {
            SyncCsvHead head;
            bool headerOut = false;
            const SyncCsvRead read = readSyncCsv(plan_.csvPath, head, [&](std::string_view record) {
                const std::vector<CsvField> fields = csvFields(record);
                const std::size_t idColumn = head.columns.itemId;
                // A record too short to reach the id column gets an empty id. Such a row is still
                // written, but neither counted nor reported.
                const std::string id = idColumn < fields.size() ? fields[idColumn].value : "";
                SyncedRow synced;
                // Starts as the original bytes, so a row with neither a journaled item nor a
                // failure goes out unchanged.
                synced.row = std::string(record);
                const auto failed = failures_.find(id);
                const auto at = offsets.find(id);
                std::string journaledId;
                std::optional<SourceItem> source;
                if (at != offsets.end()) {
                    source = readSourceAt(journal, at->second, journaledId);
                }
                // The id read back must match, so a line that no longer fits its offset is not
                // applied to the wrong item. The journal is asked before failures_: an item found
                // in both is synced, not failed.
                if (source && journaledId == id) {
                    synced = syncRow(record, head.columns, *source, plan_.rules);
                } else if (failed != failures_.end()) {
                    synced.change = SyncChange::Failed;
                    synced.note = failed->second;
                    const std::vector<CsvField>& f = fields;
                    synced.title = head.columns.title < f.size() ? f[head.columns.title].value : "";
                    // Old and new are set alike, so the report shows a failed item's values as
                    // unmoved.
                    synced.oldPrice = synced.newPrice =
                        head.columns.price < f.size() ? f[head.columns.price].value : "";
                    synced.oldStock = synced.newStock =
                        head.columns.stock < f.size() ? f[head.columns.stock].value : "";
                }
                // The header can be written only from here, since readSyncCsv fills it in before
                // the first record but after this callback is made.
                if (!headerOut) {
                    out << head.header;
                    headerOut = true;
                }
                out << synced.row;
                // An item on several rows counts, and is reported, once.
                if (id.empty() || !reported.insert(id).second) {
                    return;
                }
                count(counts, synced.change);
                if (synced.change != SyncChange::None) {
                    report += reportLine(id, synced);
                }
                if (synced.change == SyncChange::Failed) {
                    failedRows.push_back(
                        {synced.title, synced.oldPrice,
                         "http://" + env_.endpoints.itemHost + "/item.htm?id=" + id, id});
                }
            });
            // A file with a header and no records never reaches the callback, and would otherwise
            // lose its header.
            if (!headerOut) {
                out << head.header;
            }
            // A read error partway leaves only the rows before it in the stream. Returning false
            // marks that content as incomplete, so that it does not take the file's place.
            return read == SyncCsvRead::Done && static_cast<bool>(out);
        },
        &written.csvFailure);
    // Taken from the plan's distinct items, not from adding up the counters: with three items, one
    // changed in both price and stock and two unchanged, the counters add up to 4 while the total
    // is 3.
    counts.total = plan_.total();
    // Written after the CSV file, so a report never lists changes the file did not get.
    if (written.csv) {
        written.report = replaceFileContent(
            plan_.reportFile, [&](std::ostream& out) { return static_cast<bool>(out << report); },
            &written.reportFailure);
    }
    return written;
}

}  // namespace quill
