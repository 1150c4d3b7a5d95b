/*
 * Drives collection runs inside the test process and turns what they leave behind into values a
 * test can compare. SandboxCollection hands its list, log, options, credential pool and a target
 * callback to a CollectionController, and builds a new one when the network use or the gateway
 * changes. A RunRecorder behind a mutex collects the events of successive runs, so runToEnd notes
 * the event count, starts the run, waits for a CsvWritten event past that count and then for the
 * workers. The CSV rows can then be read back with folder paths and clock-made names replaced.
 */
#include "support/sandbox_collection.h"

#include "support/answered_start.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "common/gbk_text.h"
#include "gateway/credential_loader.h"

namespace quill::test {

void RunRecorder::add(RunEvent event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    changed_.notify_all();
}

void RunRecorder::runEvent(const quill::RunEvent& event) {
    if (const auto* e = std::get_if<RunStateChanged>(&event)) {
        add({RunEvent::Kind::State, {}, false, *e});
    } else if (std::holds_alternative<RunProgress>(event)) {
        add({RunEvent::Kind::ItemDone, {}, false});
    } else if (const auto* e = std::get_if<RunCompleted>(&event)) {
        add({RunEvent::Kind::Finished, e->counts, false});
    } else if (const auto* e = std::get_if<CsvOutcome>(&event)) {
        add({RunEvent::Kind::CsvWritten, {}, e->written});
    } else {
        add({RunEvent::Kind::Message, {}, false});
    }
}

std::vector<RunEvent> RunRecorder::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::size_t RunRecorder::count() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

bool RunRecorder::waitFor(const std::function<bool(const std::vector<RunEvent>&)>& done,
                          std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    // The predicate runs with mutex_ held, so it must work on the vector it is given: calling
    // events() or count() from it would lock the same mutex twice. It is also tested before the
    // first sleep, so an event that already came is enough.
    return changed_.wait_for(lock, limit, [&] { return done(events_); });
}

bool RunRecorder::waitForCsvAfter(std::size_t seen, std::chrono::seconds limit) {
    // With seen = 5 the search starts at events[5], so a CsvWritten left at index 3 by an earlier
    // run does not end the wait. An event whose flag is false ends it too.
    return waitFor(
        [seen](const std::vector<RunEvent>& events) {
            for (std::size_t i = seen; i < events.size(); ++i) {
                if (events[i].kind == RunEvent::Kind::CsvWritten) {
                    return true;
                }
            }
            return false;
        },
        limit);
}

std::string catalogueId(int k) {
    return std::to_string(41000000000LL + k);
}

std::string catalogueListLine(int k, const std::string& itemHost) {
    const std::string id = catalogueId(k);
    return "item " + std::to_string(k) + "||" + id + "||1.00||http://" + itemHost +
           "/item.htm?id=" + id + "\r\n";
}

FolderSnapshot snapshotFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    FolderSnapshot snapshot;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().lexically_relative(folder).string();
        std::error_code sizeError;
        // file_size returns the largest unsigned value on an error, which the cast turns into -1,
        // so a file that vanishes after being listed looks like a folder here.
        snapshot[name] =
            it->is_directory(sizeError) ? -1 : static_cast<std::intmax_t>(it->file_size(sizeError));
    }
    return snapshot;
}

bool isWholePicture(std::string_view b) {
    if (b.starts_with("\xFF\xD8")) {
        return b.ends_with("\xFF\xD9");
    }
    if (b.starts_with("\x89PNG")) {
        // A PNG ends with a 12-byte IEND chunk: length, type and checksum, 4 bytes each. The type
        // therefore starts 8 bytes before the end, and the size test keeps that subtraction from
        // wrapping.
        return b.size() >= 12 && b.substr(b.size() - 8, 4) == "IEND";
    }
    if (b.starts_with("GIF8")) {
        return b.ends_with(";");
    }
    return false;
}

CsvRecord withoutClockNames(CsvRecord row) {
    static const std::regex name("[0-9a-f]{32}");
    for (std::string& cell : row) {
        cell = std::regex_replace(cell, name, "#");
    }
    return row;
}

namespace {

Endpoints sandboxEndpoints(const SandboxProcess& sandbox) {
    Endpoints endpoints;
    endpoints.gatewayAddress = sandbox.gateway();
    endpoints.itemHost = sandbox.itemHost();
    endpoints.mallItemHost = sandbox.mallItemHost();
    endpoints.vendorServerBase = sandbox.vendorBase();
    return endpoints;
}

std::vector<AppCredential> vendorCredentials(const Endpoints& endpoints,
                                             const std::string& folder) {
    return loadCredentials(endpoints, folder).entries;
}

}  // namespace

// Members are initialised in the order of their declaration, so folder_ and endpoints_ must stay
// declared before pool_, whose credentials are loaded with both.
SandboxCollection::SandboxCollection(const SandboxProcess& sandbox,
                                     std::chrono::milliseconds busyWait)
    : endpoints_(sandboxEndpoints(sandbox)), pool_(vendorCredentials(endpoints_, folder_.path())) {
    log_.addListener(&lines_);
    options_.update([](OptionsValues& v) {
        v.outputVersion = OutputVersion::Assistant4;
        v.downloadDescriptionPictures = true;
        v.taobaoSpaceOnly = false;
        v.pictureFailureMode = PictureFailureMode::Delete;
    });
    setCsvName("out/items.csv");
    makeController(busyWait, NetworkUse{});
}

void SandboxCollection::makeController(std::chrono::milliseconds busyWait, NetworkUse network) {
    busyWait_ = busyWait;
    // The old controller goes before the new one is built; assigning directly would leave two
    // alive for a moment on the same list, tasks and recorder.
    controller_.reset();
    controller_ = std::make_unique<CollectionController>(
        RunEnvironment{list_,
                       log_,
                       options_,
                       pool_,
                       tasks_,
                       endpoints_,
                       [this] { return target(); },
                       busyWait,
                       {std::chrono::milliseconds(20), std::chrono::milliseconds(60)},
                       network},
        events_);
}

void SandboxCollection::setNetworkUse(NetworkUse network) {
    makeController(busyWait_, network);
}

// The new controller gets a default NetworkUse, so an earlier setNetworkUse is lost and has to be
// repeated after this call. The credentials in pool_ stay as first loaded.
void SandboxCollection::setGateway(const std::string& address) {
    endpoints_.gatewayAddress = address;
    makeController(busyWait_, NetworkUse{});
}

SandboxCollection::~SandboxCollection() {
    // The controller goes first because it works with the log and the other members. The listener
    // must then leave log_ before lines_ is destroyed, which happens ahead of log_ itself.
    controller_.reset();
    log_.removeListener(&lines_);
}

void SandboxCollection::addCatalogueItems(int first, int last) {
    for (int k = first; k <= last; ++k) {
        const std::string id = catalogueId(k);
        // The id is the last field here but the second one in catalogueListLine.
        list_.append({"item " + std::to_string(k), "1.00",
                      "http://" + endpoints_.itemHost + "/item.htm?id=" + id, id});
    }
}

void SandboxCollection::setCsvName(const std::string& relativePath) {
    std::filesystem::create_directories(
        std::filesystem::path(folder_.file(relativePath)).parent_path());
    std::lock_guard lock(targetMutex_);
    target_ = OutputTarget::fromPath(folder_.file(relativePath));
}

OutputTarget SandboxCollection::target() const {
    std::lock_guard lock(targetMutex_);
    return target_;
}

bool SandboxCollection::runToEnd(std::chrono::seconds limit) {
    // Counted before the start: a quick run could otherwise put its CSV event below `seen`, and
    // the wait would run to its limit.
    const std::size_t seen = events_.count();
    if (test::startAnswered(*controller_)) {
        ADD_FAILURE() << "the run did not start";
        return false;
    }
    const bool ended = events_.waitForCsvAfter(seen, limit);
    if (!ended) {
        ADD_FAILURE() << "no CSV event within " << limit.count() << " s";
        return false;
    }
    waitForWorkers();
    return true;
}

void SandboxCollection::waitForWorkers(std::chrono::seconds limit) {
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    // Shared with the detached thread, which may still be releasing the mutex when this function
    // returns; on the stack the mutex could be gone by then.
    auto done = std::make_shared<Done>();
    // The controller's own wait takes no limit, so it runs on a helper thread while this one waits
    // with a time-out.
    std::thread([controller = controller_.get(), done] {
        controller->waitForWorkers();
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->changed.notify_all();
    }).detach();
    std::unique_lock lock(done->mutex);
    if (!done->changed.wait_for(lock, limit, [&] { return done->done; })) {
        std::fprintf(stderr, "workers still alive after %lld s: a run never ended\n",
                     static_cast<long long>(limit.count()));
        // abort need not flush stdio buffers, so output still held there is written out first.
        std::fflush(nullptr);
        std::abort();
    }
}

std::vector<CsvRecord> SandboxCollection::csvRows() const {
    std::vector<CsvRecord> records = readCsv(readFile(target().csvPath));
    if (!records.empty()) {
        records.erase(records.begin());  // the 4.X header
    }
    return records;
}

std::map<std::string, CsvRecord> SandboxCollection::comparableRows() const {
    std::map<std::string, CsvRecord> rows;
    const std::string pictures = target().pictureFolder;
    for (CsvRecord row : csvRows()) {
        for (std::string& cell : row) {
            for (std::size_t at; (at = cell.find(pictures)) != std::string::npos;) {
                cell.replace(at, pictures.size(), "$");
            }
        }
        // Copied out before the row is moved from. Rows too short to have an id share the empty
        // key, and a later row with the same id replaces the earlier one.
        const std::string id = row.size() > kIdColumn ? row[kIdColumn] : std::string();
        // The folder path is replaced before this step, since a run of 32 hexadecimal digits
        // inside the path would become "#" and the path would no longer be found.
        rows[id] = withoutClockNames(std::move(row));
    }
    return rows;
}

std::vector<std::string> SandboxCollection::utf8Lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : lines_.lines()) {
        lines.push_back(gbkToUtf8(line));
    }
    return lines;
}

int SandboxCollection::linesContaining(std::string_view utf8) const {
    int n = 0;
    for (const std::string& line : utf8Lines()) {
        // Adds one per matching line, however often the text occurs in it.
        n += line.find(utf8) != std::string::npos;
    }
    return n;
}

bool SandboxCollection::waitForLines(std::string_view utf8, int count,
                                     std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The lines are counted before the clock is read, so a count already reached succeeds even
    // with a limit of zero.
    while (linesContaining(utf8) < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace quill::test
