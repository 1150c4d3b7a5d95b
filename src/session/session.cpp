/*
 * Ties the program's parts into one session and passes a front end's requests on to them. The
 * constructor sets up transfers; open() loads credentials and options, then builds the pool, the
 * controllers and the run starter, in that order because the later ones refer to the earlier.
 * Until open() succeeds those pointers are null, so the start methods answer NothingToStart. List
 * intake and spreadsheet export run as tasks, each limited to one at a time by a busy flag.
 * close() drops or stops what is going on and shuts the tasks down.
 */
#include "session/session.h"

#include <filesystem>

#include "common/gbk_literal.h"
#include "common/native_path.h"
#include "common/time_text.h"
#include "engine/output_target.h"
#include "gateway/credential_loader.h"
#include "intake/spreadsheet.h"
#include "settings/options_file.h"
#include "settings/picture_place_default.h"
#include "settings/proxy_setting.h"
#include "settings/run_settings_check.h"
#include "web/transfer_settings.h"

namespace quill {

Session::Session(std::string programFolder)
    : folder_(std::move(programFolder)),
      endpoints_(loadEndpoints(folder_)),
      intake_(itemList_, log_, endpoints_, tasks_) {
    transfers_.setProxy(usableProxy(loadProxySetting(optionsFilePath())));
    handOverTransferSettings(transfers_);
}

Session::~Session() {
    // Tasks are shut down before the transfer settings they may use are taken back.
    close();
    takeBackTransferSettings(transfers_);
}

OpenOutcome Session::open(RunListener& listener, std::stop_token stop) {
    const CredentialLoad load = loadCredentials(endpoints_, folder_, std::move(stop));
    if (load.incomplete > 0) {
        // Never the entries themselves: a secret must not reach any output.
        log_.append(timeText() + "  已略过 "_gbk + std::to_string(load.incomplete) +
                    " 组缺少appkey或appsecret的App参数\r\n"_gbk);
    }
    // Returns before any controller exists. The proxy route is looked up only when the credentials
    // came from an http address.
    if (load.entries.empty()) {
        std::string proxy;
        if (load.source.starts_with("http")) {
            proxy = proxyRoute(transfers_.get(), load.source).shown;
        }
        return {OpenStatus::NoCredentials, load.source,      load.nothingRead,
                load.incomplete,           std::move(proxy), load.transfer};
    }
    // Loaded before the default output is chosen, since that step adjusts the picture place inside
    // these options and a later load could undo it.
    loadOptions(options_, optionsFilePath());
    pool_ = std::make_unique<CredentialPool>(load.entries);
    useNewDefaultOutput();
    // Added before the delivery task starts, so the first event already finds its listener.
    runEvents_.addListener(&listener);
    if (!tasks_.start(TaskKind::Delivery,
                      [this](std::stop_token stop) { runEvents_.deliver(stop); })) {
        runEvents_.abandon();  // closing already
    }
    if (!tasks_.start(TaskKind::Delivery,
                      [this](std::stop_token stop) { syncEvents_.deliver(stop); })) {
        syncEvents_.abandon();
    }
    // The output is passed as a function, so a path set after open() is seen when the controller
    // asks for it.
    controller_ = std::make_unique<CollectionController>(
        RunEnvironment{itemList_, log_, options_, *pool_, tasks_, endpoints_,
                       [this] { return output_.get(); }},
        runEvents_);
    sync_ = std::make_unique<SyncController>(RunEnvironment{
        itemList_, log_, options_, *pool_, tasks_, endpoints_, [this] { return output_.get(); }});
    starter_ = std::make_unique<RunStarter>(
        *controller_,
        RunStarter::Hooks{[this] { return problemBeforePlan(); },
                          [this] { return outputIsDefault(); }, [this] { useNewDefaultOutput(); }});
    return {OpenStatus::Ready, load.source};
}

StartStep Session::startSync(const std::string& csvPath, StartAnswers given) {
    if (!sync_) {
        return NothingToStart{};
    }
    // Restart is the one answer a sync takes from the front end; an empty journal answer compares
    // unequal to it and counts as no restart.
    const bool restart = given.journal == RunStart::Restart;
    if (std::optional<Problem> problem = sync_->start(csvPath, restart, syncEvents_)) {
        return StartRefusal{std::move(*problem), {}};
    }
    return RunStarted{};
}

// The held plan goes first, then the run and the sync are stopped, and the tasks are shut down
// last. The destructor calls this again after an explicit close, so each step must bear repeating.
void Session::close() {
    if (starter_) {
        starter_->drop();
    }
    if (controller_) {
        controller_->stopRun();
    }
    if (sync_) {
        sync_->stop();
    }
    tasks_.shutdown();
}

std::string Session::optionsFilePath() const {
    return quill::optionsFilePath(folder_);
}

bool Session::addToList(std::string addressText, IntakeMode mode, std::function<void()> fetched,
                        IntakeEndHandler ended) {
    // Claims the flag in one step: of two calls at the same moment, one gets false and starts
    // nothing.
    if (intakeBusy_.exchange(true)) {
        return false;
    }
    const bool started = tasks_.start(
        TaskKind::Intake, [this, text = std::move(addressText), mode, fetched = std::move(fetched),
                           ended = std::move(ended)](std::stop_token stop) {
            intake_.addToList(text, mode, stop, ended);
            // Cleared before fetched() is called, so that callback may add to the list again; the
            // ended handler is handed over while the flag is still set.
            intakeBusy_ = false;
            if (!stop.stop_requested() && fetched) {
                fetched();
            }
        });
    // The task will not run, so the flag must be cleared here or later calls would all be turned
    // away.
    if (!started) {
        intakeBusy_ = false;
    }
    return started;
}

std::optional<Problem> Session::problemBeforePlan() const {
    // A run copies the rows present at its start: rows a walk adds later would be left out.
    if (addingToList()) {
        return Problem{ProblemCode::WalkInProgress, {}};
    }
    return checkRunReach(endpoints_.gatewayAddress);
}

StartStep Session::startCollecting(StartAnswers given) {
    return starter_ ? starter_->plan(given) : NothingToStart{};
}

StartStep Session::answerStart(StartAnswer chosen) {
    return starter_ ? starter_->answer(chosen) : NothingToStart{};
}

StartStep Session::launchRun() {
    return starter_ ? starter_->launch() : NothingToStart{};
}

void Session::dropStart() {
    if (starter_) {
        starter_->drop();
    }
}

std::optional<UnfinishedRun> Session::unfinishedRun() const {
    const OutputTarget shown = output_.get();
    std::error_code error;
    // With the error code a failed check counts as "not there", and the search goes on instead of
    // throwing.
    if (!shown.csvPath.empty() &&
        std::filesystem::exists(nativePath(journalPath(shown.csvPath)), error)) {
        return std::nullopt;  // a start there finds its own and asks about it
    }
    std::vector<std::string> folders{folder_ + "/out"};
    std::string beside = shown.folderPart;
    // The trailing slash goes so that the program folder's "/out/" equals "/out" and is not
    // searched twice; a lone "/" is kept.
    if (beside.size() > 1 && beside.ends_with('/')) {
        beside.pop_back();
    }
    if (!beside.empty() && beside != folders[0]) {
        folders.push_back(beside);
    }
    return findUnfinishedRun(folders, shown.csvPath);
}

std::optional<Problem> Session::saveOptions() {
    const ProxyChoice typed = options_.read(&OptionsValues::proxy);
    std::optional<Problem> problem = quill::saveOptions(options_, optionsFilePath());
    // Switched only after the options were saved, so a failed save leaves transfers on the proxy
    // they had.
    if (!problem) {
        transfers_.setProxy(usableProxy(typed));
    }
    return problem;
}

void Session::useProxy(const ProxyChoice& proxy) {
    transfers_.setProxy(usableProxy(proxy));
}

std::optional<Problem> Session::useDirectConnections() {
    // Starts from the saved proxy choice, not the one in memory, and saves the proxy alone, so
    // other unsaved options are not written. Transfers and the options in memory change even when
    // saving fails.
    ProxyChoice choice = loadProxySetting(optionsFilePath());
    choice.mode = ProxyMode::None;
    transfers_.setProxy(usableProxy(choice));
    options_.update([](OptionsValues& v) { v.proxy.mode = ProxyMode::None; });
    return saveProxySetting(optionsFilePath(), choice);
}

std::optional<Problem> Session::proxyProblem(std::stop_token stop) const {
    return checkRunReach(endpoints_.gatewayAddress, std::move(stop));
}

// Decides whether a CSV file with rows brings the offer of a new file or of replacing it.
bool Session::outputIsDefault() const {
    return output_.get().csvPath == defaultCsvPath_;
}

std::string Session::chooserFolder() const {
    std::string folder = output_.get().csvPath;
    std::error_code error;
    // Climbs to the nearest folder that exists: for "/a/b/c.csv" with "/a/b" missing it tries
    // "/a/b", then returns "/a". A path without a slash gives the program's folder.
    while (true) {
        const std::size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos) {
            return folder_;
        }
        // A slash at position 0 is kept, so the climb ends at "/" and not at an empty path.
        folder.resize(slash == 0 ? 1 : slash);
        if (std::filesystem::is_directory(nativePath(folder), error) || folder == "/") {
            return folder;
        }
    }
}

void Session::useNewDefaultOutput() {
    OutputTarget target = defaultOutputTarget(folder_);
    // Remembered so that outputIsDefault() can tell this path from one set later.
    defaultCsvPath_ = target.csvPath;
    setOutputTarget(std::move(target));
}

void Session::setOutputTarget(OutputTarget target) {
    output_.set(std::move(target));
    followDefaultPicturePlace();
}

void Session::setCsvPath(std::string csvPath) {
    output_.setCsvPath(std::move(csvPath));
    followDefaultPicturePlace();
}

void Session::followDefaultPicturePlace() {
    const std::string csvPath = output_.get().csvPath;
    // "/a/b/list.csv" gives "/a/b"; a name without a slash gives an empty folder.
    const std::size_t slash = csvPath.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : csvPath.substr(0, slash);
    options_.update(
        [&](OptionsValues& v) { quill::followDefaultPicturePlace(v, system_, folder); });
}

bool Session::addingToList() const {
    // Rows can come from the intake task or from page walks that are still live, so both are
    // checked.
    return intakeBusy_ || tasks_.live(TaskKind::PageWalk) > 0;
}

bool Session::exportSpreadsheet(std::function<void(const std::string&, bool)> done) {
    if (exportBusy_.exchange(true)) {
        return false;  // one workbook at a time
    }
    const std::string path = spreadsheetPath(folder_);
    // The rows are copied into the task, so later changes to the list do not reach this workbook.
    const bool started = tasks_.start(
        TaskKind::FileWrite,
        [this, path, rows = itemList_.rows(), done = std::move(done)](std::stop_token) {
            const bool written = writeSpreadsheet(path, rows);
            // Cleared before done() so that the callback may start the next export. done is called
            // unchecked and must not be empty.
            exportBusy_ = false;
            done(path, written);
        });
    if (!started) {
        exportBusy_ = false;
    }
    return started;
}

}  // namespace quill
