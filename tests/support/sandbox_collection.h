#pragma once
// A collection run in this process against a running sandbox: the program's own objects
// (ItemList, ActivityLog, Options, the credentials the sandbox's vendor server hands out),
// a recording listener, and the CSV file and pictures in a temporary folder.
//
//     test::SandboxProcess sandbox;
//     test::SandboxCollection run(sandbox);
//     run.addCatalogueItems(1, 8);
//     ASSERT_TRUE(run.runToEnd());
//     run.csvRows();                       // the records after the 4.X header

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "engine/collection_run.h"
#include "gateway/credential_pool.h"
#include "settings/endpoints.h"
#include "settings/options.h"
#include "support/csv_reader.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill::test {

// One thing a run told its front end.
struct RunEvent {
    enum class Kind { State, ItemDone, Finished, CsvWritten, Message };
    Kind kind;
    RunCounts counts;                       // Finished
    bool flag = false;                      // CsvWritten: written
    RunStateChanged state{RunState::Idle};  // State
};

// Keeps every event of every run, in order.
class RunRecorder : public RunListener {
  public:
    void runEvent(const quill::RunEvent& event) override;

    std::vector<RunEvent> events() const;
    std::size_t count() const;
    // Waits (at most the limit) for a CsvWritten event after the first `seen` events; true
    // when one came.
    bool waitForCsvAfter(std::size_t seen, std::chrono::seconds limit);
    // Waits (at most the limit) for the predicate over the events.
    bool waitFor(const std::function<bool(const std::vector<RunEvent>&)>& done,
                 std::chrono::seconds limit);

  private:
    void add(RunEvent event);
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RunEvent> events_;
};

// The id of catalogue item k (1 to 40 by default).
std::string catalogueId(int k);
// A list file's line for catalogue item k, named "item k", its address on itemHost.
std::string catalogueListLine(int k, const std::string& itemHost);

// Relative path → size of every file below a folder (folders as -1), to see what changed.
using FolderSnapshot = std::map<std::string, std::intmax_t>;
FolderSnapshot snapshotFolder(const std::string& folder);

// True for bytes of a whole JPEG, PNG or GIF file (start and end marks in place).
bool isWholePicture(std::string_view bytes);

// The row with every picture name made from the clock (32 hexadecimal digits) replaced by
// "#", so that rows of two runs of one item compare equal.
CsvRecord withoutClockNames(CsvRecord row);

// Column positions in a 4.X row.
inline const std::size_t kDescriptionColumn = csvColumn(OutputVersion::Assistant4, "宝贝描述");
inline const std::size_t kPictureColumn = csvColumn(OutputVersion::Assistant4, "新图片");
inline const std::size_t kIdColumn = csvColumn(OutputVersion::Assistant4, "数字ID");

class SandboxCollection {
  public:
    // Credentials from the sandbox's vendor server (none when it gives none). Options: 4.X,
    // description pictures downloaded from every server, failed pictures deleted; busy waits
    // shortened to busyWait; the waits before retries are 20 and 60 ms.
    explicit SandboxCollection(const SandboxProcess& sandbox,
                               std::chrono::milliseconds busyWait = std::chrono::milliseconds(20));
    ~SandboxCollection();
    SandboxCollection(const SandboxCollection&) = delete;
    SandboxCollection& operator=(const SandboxCollection&) = delete;

    // Rows "item k" with the catalogue ids first..last.
    void addCatalogueItems(int first, int last);
    // The CSV file for the runs from now on ("out/NAME.csv" below the folder); its pictures
    // go to the folder named after it.
    void setCsvName(const std::string& relativePath);

    // How the runs from now on use the network (a new controller; no run may be going).
    void setNetworkUse(NetworkUse network);
    // The gateway the runs from now on call (a new controller; no run may be going).
    void setGateway(const std::string& address);

    CollectionController& controller() { return *controller_; }
    // Starts a run and waits for its CSV event (at most the limit); false when none came.
    bool runToEnd(std::chrono::seconds limit = std::chrono::seconds(120));
    // Waits for every worker, failing the test and ending the process when they outlive the
    // limit: a worker that never ends is a hang, and nothing after it could be trusted.
    void waitForWorkers(std::chrono::seconds limit = std::chrono::seconds(60));

    // The records of the CSV file after the 4.X header line; empty when there is none.
    std::vector<CsvRecord> csvRows() const;
    // The rows by item id, comparable across runs and folders: picture names from the clock
    // and the picture folder replaced ("#", "$").
    std::map<std::string, CsvRecord> comparableRows() const;
    // Log lines (as UTF-8) that hold the text.
    int linesContaining(std::string_view utf8) const;
    std::vector<std::string> utf8Lines() const;
    // Waits (at most the limit) until `count` log lines hold the text.
    bool waitForLines(std::string_view utf8, int count, std::chrono::seconds limit) const;

    const std::string& folder() const { return folder_.path(); }
    OutputTarget target() const;
    Options& options() { return options_; }
    const Options& options() const { return options_; }
    ItemList& itemList() { return list_; }
    const ItemList& itemList() const { return list_; }
    ActivityLog& log() { return log_; }
    TaskRunner& tasks() { return tasks_; }
    ActivityLogRecorder& lines() { return lines_; }
    RunRecorder& events() { return events_; }
    const RunRecorder& events() const { return events_; }
    const CredentialPool& credentials() const { return pool_; }
    const Endpoints& endpoints() const { return endpoints_; }

  private:
    void makeController(std::chrono::milliseconds busyWait, NetworkUse network);

    TempFolder folder_;
    Endpoints endpoints_;
    ItemList list_;
    ActivityLog log_;
    ActivityLogRecorder lines_;
    Options options_;
    CredentialPool pool_;
    mutable std::mutex targetMutex_;
    OutputTarget target_;
    RunRecorder events_;
    TaskRunner tasks_;
    std::chrono::milliseconds busyWait_{};
    std::unique_ptr<CollectionController> controller_;
};

}  // namespace quill::test
