#pragma once
// Session: everything program-wide, for a front end to open on the program's folder.
//
// The desktop program and the command-line program each open one session and reach the core
// through it alone: the list, the log, the settings, the output target, the credentials, the
// collection controller and its events (fanned out from a queue), the intake, the
// spreadsheet export. Every background thread runs as
// a task of the session's TaskRunner; close() stops and joins them all.
//
//     Session session(resolveProgramFolder(home));
//     if (session.open(listener).status != OpenStatus::Ready) …
//     session.setOutputTarget(…);
//     StartStep step = session.startCollecting({});   // a question, a refusal, or ready
//     while (question) step = session.answerStart(the seller's answer);
//     step = session.launchRun();                      // RunStarted, or a refusal

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "common/wsl.h"
#include "engine/collection_run.h"
#include "engine/output_target_holder.h"
#include "engine/sync_controller.h"
#include "engine/unfinished_run.h"
#include "gateway/credential_pool.h"
#include "intake/address_intake.h"
#include "session/run_event_queue.h"
#include "session/run_start.h"
#include "session/run_starter.h"
#include "settings/endpoints.h"
#include "settings/options.h"
#include "web/transfer_outcome.h"
#include "web/transfer_settings.h"

namespace quill {

enum class OpenStatus {
    Ready,
    NoCredentials,  // the vendor server or options/app2.xml gave no usable entry
};

struct OpenOutcome {
    OpenStatus status = OpenStatus::Ready;
    std::string credentialSource;  // where the credentials were looked for (GBK)
    bool nothingRead = false;      // NoCredentials: nothing came from there (in time)
    int incompleteKeys = 0;        // entries left out for a blank key or secret
    std::string proxy{};           // NoCredentials: the proxy asked, as shown; empty if none
    // NoCredentials from a server: how its transfer ended.
    std::optional<TransferOutcome> transfer{};
};

class Session {
  public:
    // programFolder: GBK path without a trailing "/" (see resolveProgramFolder). Reads
    // endpoints.ini and puts options.ini's proxy setting in force for every transfer (the
    // credentials' fetch included): the session owns the transfer settings and hands them to
    // the web seam (web/transfer_settings.h) until it goes. Nothing else is read or fetched
    // before open(). The list, the log, the intake and the export work without open().
    explicit Session(std::string programFolder);
    ~Session();  // close()
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads the credentials (fetched from the vendor server when one is set: this blocks
    // while it fetches), then options.ini, and makes the collection controller with the
    // default output target, whose events reach the listener (and any added later). Call once.
    // A stop request ends the credentials' fetch at once (NoCredentials).
    [[nodiscard]] OpenOutcome open(RunListener& listener, std::stop_token stop = {});

    // Run events reach every listener in order, on the session's delivery task, outside every
    // core lock (common/activity_log.h): a slow listener delays only the others. Once
    // removeRunListener returns the listener is not called, also from within a delivery.
    void addRunListener(RunListener& listener) { runEvents_.addListener(&listener); }
    void removeRunListener(RunListener& listener) { runEvents_.removeListener(&listener); }
    // Waits until the events so far have reached the listeners.
    void waitForRunEvents() { runEvents_.waitUntilDelivered(); }

    // Stops the run, cancels walks, intakes and page fetches, and joins every task: once it
    // returns, nothing of the session runs or writes. Later calls do nothing.
    void close();

    const std::string& programFolder() const { return folder_; }
    const Endpoints& endpoints() const { return endpoints_; }
    ItemList& itemList() { return itemList_; }
    ActivityLog& log() { return log_; }
    Options& options() { return options_; }
    std::string optionsFilePath() const;
    OutputTarget outputTarget() const { return output_.get(); }
    // Either also moves a picture place not chosen to the one the CSV file's folder suggests
    // (settings/picture_place_default.h).
    void setOutputTarget(OutputTarget target);
    void setCsvPath(std::string csvPath);
    // Null before a successful open().
    const CredentialPool* credentials() const { return pool_.get(); }
    CollectionController* controller() { return controller_.get(); }
    // Pauses and stops the sync; null before a successful open().
    SyncController* syncController() { return sync_.get(); }
    // Starts a sync of the CSV file (SyncController::start; given.journal Restart drops its
    // journal): RunStarted or a refusal. Its events reach the sync listeners as run events
    // reach theirs: in order, from a delivery task, never under a lock of the sync.
    [[nodiscard]] StartStep startSync(const std::string& csvPath, StartAnswers given = {});
    void addSyncListener(SyncListener& listener) { syncEvents_.addListener(&listener); }
    void removeSyncListener(SyncListener& listener) { syncEvents_.removeListener(&listener); }
    void waitForSyncEvents() { syncEvents_.waitUntilDelivered(); }
    AddressIntake& intake() { return intake_; }
    TaskRunner& tasks() { return tasks_; }

    // "添加到列表" as a task; fetched runs on that task's thread once the first fetch is over
    // (a page walk it started goes on), ended once the intake is over, its walk included.
    // False, and nothing started, while one is fetching.
    bool addToList(std::string addressText, IntakeMode mode, std::function<void()> fetched,
                   IntakeEndHandler ended = {});
    // "停止" while no run goes: every intake and walk going now stops, keeping its rows.
    void stopAdding() { intake_.stopAdding(); }

    // A run's start (session/run_starter.h): the plan of a run over the rows present now into
    // the output target shown, refused while a walk still adds rows or the proxy is down; then
    // the questions its journal and CSV file raise that `given` leaves open, one at a time;
    // then, once RunReady, its launch. NothingToStart: nothing to copy, a run goes already, or
    // no credentials. Planning digests the list (a tenth of a second at 100,000 rows); the
    // plan holds its rows and the CSV file until launched or dropped.
    [[nodiscard]] StartStep startCollecting(StartAnswers given);
    [[nodiscard]] StartStep answerStart(StartAnswer chosen);
    [[nodiscard]] StartStep launchRun();
    void dropStart();

    // Work an earlier run left unfinished, to offer by name: the newest journal with rows in
    // the program's output folder or beside the CSV path shown (not that path's own, which a
    // start finds itself).
    std::optional<UnfinishedRun> unfinishedRun() const;
    // The CSV path shown is the one the session made, not one the seller chose.
    bool outputIsDefault() const;
    // Where file choosers open: the folder of the CSV path shown, beside its failed list (the
    // nearest folder of that path that exists; the program's folder without a path).
    std::string chooserFolder() const;
    // Makes a new default path that no earlier run used, and shows it: a new run's own file.
    void useNewDefaultOutput();

    // The settings table's network check (checkRunReach), which a run's start makes too: the
    // proxy the gateway's requests take does not answer. Said once, before an intake sends a
    // request per page through it. Blocks for at most a few seconds.
    [[nodiscard]] std::optional<Problem> proxyProblem(std::stop_token stop = {}) const;

    // "保存配置": the page's settings into options.ini in one write, the proxy then in force for
    // the next request (settings/options_file.h's saveOptions says what can fail).
    [[nodiscard]] std::optional<Problem> saveOptions();
    // The proxy for this program's run alone (the command line's --proxy); options.ini and
    // the page keep theirs.
    void useProxy(const ProxyChoice& proxy);
    TransferSettings transferSettings() const { return transfers_.get(); }

    // Direct connections from the next request on, and "不使用" written into options.ini with
    // the proxy's address and credentials kept for a later choice: the way out when start-up
    // could not pass the proxy. Nothing when written, else why not (it is in force anyway).
    [[nodiscard]] std::optional<Problem> useDirectConnections();

    // An address, a shop or a category is still being added to the list (its walk goes on
    // after addToList's done).
    bool addingToList() const;

    // Writes the list as temp.xlsx in the program's folder, as a task; done(path, written) runs
    // on that task's thread. False, and nothing started, while a workbook is being written.
    bool exportSpreadsheet(std::function<void(const std::string&, bool)> done);

  private:
    void followDefaultPicturePlace();
    std::optional<Problem> problemBeforePlan() const;

    const std::string folder_;
    const WslSigns system_ = readWslSigns();
    const Endpoints endpoints_;
    ItemList itemList_;
    ActivityLog log_;
    Options options_;
    TransferSettingsHolder transfers_;
    OutputTargetHolder output_;
    RunEventQueue runEvents_;     // outlives the tasks, whose delivery reads it
    SyncEventQueue syncEvents_;   // likewise
    std::string defaultCsvPath_;  // the front end's thread only
    std::unique_ptr<CredentialPool> pool_;
    // The destructor's close() joins every task before any member goes.
    TaskRunner tasks_;
    AddressIntake intake_;
    std::unique_ptr<CollectionController> controller_;
    std::unique_ptr<SyncController> sync_;
    std::unique_ptr<RunStarter> starter_;  // goes before the controller it starts
    // Cleared just before the task calls back, so a new request made from that callback is
    // taken.
    std::atomic<bool> intakeBusy_{false};
    std::atomic<bool> exportBusy_{false};
};

}  // namespace quill
