// A run's end: the totals, the failed items' list and the CSV file streamed from the journal.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "common/gbk_literal.h"
#include "common/native_path.h"
#include "common/time_text.h"
#include "engine/collection_run.h"
#include "engine/csv_file.h"
#include "engine/existing_csv.h"
#include "engine/run.h"
#include "intake/list_file.h"

namespace quill {

void Run::finish(int worker, int item) {
    RunCounts counts;
    {
        std::lock_guard lock(csvMutex_);
        counts = {plan_.total(), successCount_, plan_.total() - successCount_};
    }
    const std::string failedPath = failedListPath(plan_.target.csvPath);
    // A continued run with nothing left to copy names the list's last item, which its
    // journal holds.
    std::string line = timeText() + " 线程："_gbk + std::to_string(worker) + " 第："_gbk +
                       position(item > 0 ? item : plan_.total()) + " 个宝贝 下载完成！成功： "_gbk +
                       std::to_string(counts.success) + " 失败："_gbk +
                       std::to_string(counts.failure) + "\r\n";
    // From the totals on, the run is finished: a stop pressed now no longer takes the CSV
    // file away from a completion that has been announced.
    const bool finished = gate_.finish([&] {
        ended_ = true;
        writing_ = true;
        env_.log.place(std::move(line));
        listener_.runEvent(RunStateChanged{RunState::Finishing, held_});
    });
    env_.log.deliver();
    if (!finished) {
        return;
    }
    // The list may change again: the rest works from the journal and the failed rows.
    {
        std::lock_guard lock(letGoMutex_);
        plan_.rows.release();
    }
    journal_.close();
    // Named only when it was written: the seller is told to import it.
    const bool listed = writeFailedList(failedPath);
    listener_.runEvent(
        RunCompleted{counts, counts.failure > 0 && listed ? failedPath : std::string()});
    writeCsv();
    writing_ = false;
}

void Run::writeCsv() {
    const std::string& path = plan_.target.csvPath;
    int success = 0;
    {
        std::lock_guard lock(csvMutex_);
        success = successCount_;
    }
    if (success == 0) {
        // An earlier run's good file is worth more than an empty one.
        env_.log.append(timeText() +
                        "  没有采集成功的宝贝，CSV文件没有写入（原有的文件保持不变）："_gbk + path +
                        "\r\n");
        removeJournal(plan_.journalFile);
        letGo();
        env_.log.waitUntilDelivered();  // the log's last line comes before the end
        listener_.runEvent(CsvOutcome{path, false, true});
        return;
    }
    // Where each item's row lies in the journal: the file takes them in list order.
    const std::vector<std::string>& ids = plan_.journal.itemIds;
    std::vector<std::int64_t> lineOf(ids.size(), -1);
    const JournalScan scan =
        scanJournal(plan_.journalFile, plan_.journal, [&](const JournalLine& line) {
            lineOf[line.item] = line.offset;
            return true;
        });
    // The items this run copied: their earlier rows in the file give way to the new ones.
    std::unordered_set<std::string_view> copied;
    const bool append = plan_.write == CsvWrite::Append && plan_.existing.hasRows;
    for (std::size_t i = 0; append && i < ids.size(); ++i) {
        if (lineOf[i] >= 0) {
            copied.insert(ids[i]);
        }
    }
    // One version for the header and every row: the plan's.
    WriteFailure failure = WriteFailure::None;
    const bool written =
        !scan.readFailed &&
        writeCsvFile(
            path, plan_.options.outputVersion,
            [&](const auto& put) {
                // The file's other rows first, byte for byte and in their order.
                if (append && !forEachExistingRow(path, plan_.options.outputVersion,
                                                  [&](std::string_view row, std::string_view id) {
                                                      if (!copied.contains(id)) {
                                                          put(row);
                                                      }
                                                  })) {
                    return false;
                }
                std::ifstream journal(nativePath(plan_.journalFile), std::ios::binary);
                int rows = 0;
                for (std::size_t i = 0; i < ids.size(); ++i) {
                    if (lineOf[i] < 0) {
                        continue;
                    }
                    const std::optional<JournalRow> row = readJournalRow(journal, lineOf[i]);
                    if (!row || row->itemId != ids[i]) {
                        return false;  // the journal changed under the run
                    }
                    put(row->row);
                    ++rows;
                }
                // A journal changed under the run would give a file short of the rows announced.
                return rows == success;
            },
            &failure);
    if (written) {
        removeJournal(plan_.journalFile);
        // The last line says where the work is.
        env_.log.append(timeText() + "  CSV文件已保存："_gbk + path + "  图片文件夹："_gbk +
                        plan_.target.pictureFolder + "\r\n");
    } else if (failure == WriteFailure::NoRoom) {
        env_.log.append(timeText() + "  CSV文件写入失败，磁盘已满："_gbk + path + "\r\n");
        env_.log.append(timeText() +
                        "  已采集的宝贝保存在采集记录中，腾出磁盘空间后再点开始采集即可继续："_gbk +
                        plan_.journalFile + "\r\n");
        listener_.runEvent(RunProblem{{ProblemCode::DiskFull, path}});
    } else {
        env_.log.append(timeText() + "  CSV文件写入失败，请检查保存路径："_gbk + path + "\r\n");
        env_.log.append(timeText() +
                        "  已采集的宝贝保存在采集记录中，修正后再点开始采集即可继续："_gbk +
                        plan_.journalFile + "\r\n");
        listener_.runEvent(RunProblem{{ProblemCode::CsvWriteFailed, path}});
    }
    letGo();
    env_.log.waitUntilDelivered();  // the log's last line comes before the end
    listener_.runEvent(CsvOutcome{path, written, false});
}

bool Run::writeFailedList(const std::string& failedPath) {
    std::error_code error;
    if (failedRows_.empty()) {
        // A list from an earlier run would retry items this one copied.
        std::filesystem::remove(nativePath(failedPath), error);
        return true;
    }
    std::sort(failedRows_.begin(), failedRows_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ItemListRow> rows;
    for (auto& [number, row] : failedRows_) {
        rows.push_back(std::move(row));
    }
    if (writeListFile(failedPath, rows)) {
        env_.log.append(timeText() + "  失败的宝贝已保存到："_gbk + failedPath +
                        "（导入后开始采集，选择追加即可重试）\r\n"_gbk);
        return true;
    }
    std::error_code folderError;
    const std::string why = std::filesystem::is_directory(nativePath(failedPath), folderError)
                                ? "（那里有一个同名的文件夹）"_gbk
                                : "（文件夹不可写或磁盘已满）"_gbk;
    env_.log.append(timeText() + "  失败宝贝列表写入失败"_gbk + why + "："_gbk + failedPath +
                    "\r\n");
    // Named here instead, so that the seller can still retry them.
    for (const ItemListRow& row : rows) {
        env_.log.append(timeText() + "  失败的宝贝："_gbk + row.name + "  ID："_gbk + row.itemId +
                        "  " + row.address + "\r\n");
    }
    listener_.runEvent(RunProblem{{ProblemCode::FailedListUnwritable, failedPath}});
    return false;
}

std::string failedListPath(const std::string& csvPath) {
    return besideCsv(csvPath, ".failed.txt");
}

}  // namespace quill
