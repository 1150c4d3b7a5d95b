// quillmor-cli collect: one collection run over a list file.

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stop_token>

#include "commands.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "common/program_folder.h"
#include "end_waiter.h"
#include "engine/journal_file.h"
#include "intake/list_file.h"
#include "session/session.h"
#include "start_refusal.h"
#include "terminal.h"
#include "texts/user_texts.h"
#include "web/transfer_settings.h"

namespace quill::cli {
namespace {

// Waits for the end of the run: the CSV file written (or not), or Ctrl-C.
class RunWaiter : public RunListener {
  public:
    explicit RunWaiter(TerminalLog& terminal) : terminal_(terminal) {}

    void runEvent(const RunEvent& event) override {
        if (const auto* progress = std::get_if<RunProgress>(&event)) {
            terminal_.progress(progress->done, progress->total);
        } else if (const auto* problem = std::get_if<RunProblem>(&event)) {
            printError(userText(problem->problem).text);
            if (problem->problem.code == ProblemCode::CallLimitSpent ||
                problem->problem.code == ProblemCode::ConnectionFailing) {
                // No CSV file comes: the journal waits for another day, or a mended network.
                end_.stop(problem->problem.code);
            }
        } else if (const auto* completed = std::get_if<RunCompleted>(&event)) {
            std::lock_guard lock(mutex_);
            counts_ = completed->counts;
            failedListPath_ = completed->failedListPath;
        } else if (const auto* outcome = std::get_if<CsvOutcome>(&event)) {
            end_.end(*outcome);
        }
    }

    void interrupt() { end_.interrupt(); }
    // Until the CSV file has been written (or not), or Ctrl-C.
    void waitForEndOrInterrupt() { end_.wait(); }
    std::optional<ProblemCode> stoppedByRun() { return end_.stoppedBy(); }
    // The end of the CSV file, once it came.
    CsvOutcome waitForCsv() { return end_.waitForEnd(); }
    RunCounts counts() {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    std::string failedListPath() {
        std::lock_guard lock(mutex_);
        return failedListPath_;
    }

  private:
    TerminalLog& terminal_;
    EndWaiter<CsvOutcome> end_;
    std::mutex mutex_;  // the totals, which come before the end
    RunCounts counts_;
    std::string failedListPath_;
};

// The run's end: its CSV file and failed list named, or why it stopped.
int waitForRunEnd(Session& session, RunWaiter& waiter, TerminalLog& terminal, const Arguments& args,
                  const std::string& csvPath) {
    waiter.waitForEndOrInterrupt();
    if (const std::optional<ProblemCode> stopped = waiter.stoppedByRun()) {
        // Said already; the same command continues later.
        session.close();
        session.log().removeListener(&terminal);
        terminal.endProgress();
        terminal.drain();
        return *stopped == ProblemCode::ConnectionFailing ? kConnectionFailing : kBusy;
    }
    // Ctrl-C after the totals stops nothing: the CSV file they announced is being written.
    if (interrupted() && session.controller()->stopRun()) {
        session.close();  // the stopped workers leave at once; nothing more is written
        session.log().removeListener(&terminal);
        terminal.endProgress();
        // A reader who stopped reading does not keep the program from ending.
        if (!terminal.drainFor(std::chrono::seconds(1))) {
            terminal.abandon();
        }
        printError(userText(Problem{ProblemCode::StoppedWithoutCsv, {}}).text);
        return kInterrupted;
    }
    const CsvOutcome csv = waiter.waitForCsv();
    terminal.endProgress();
    // The log goes out before the closing lines; Ctrl-C ends the wait for a reader who has
    // stopped reading.
    while (!terminal.drainFor(std::chrono::milliseconds(100))) {
        if (interrupted()) {
            terminal.abandon();
        }
    }
    session.close();
    session.log().removeListener(&terminal);
    terminal.drain();
    int status = waiter.counts().failure > 0 ? kItemsFailed : kOk;
    if (csv.nothingCopied) {
        printError(userText(Problem{ProblemCode::NothingCopied, csv.path}).text);
    } else if (!csv.written) {
        status = kCannotWrite;
    } else {
        std::printf("%s\n", gbkToUtf8(csvPath).c_str());
        std::fflush(stdout);
    }
    // Last, where the seller looks: what to import to retry the failed items.
    if (const std::string failedList = waiter.failedListPath(); !failedList.empty()) {
        RetryCommand retry = retryCommand(args, failedList, csvPath);
        // Not given here, it is options.ini's: the command finds it there again.
        if (!args.proxy && session.transferSettings().proxy.mode == ProxyMode::Manual) {
            retry.proxy = RetryProxy::FromOptions;
        }
        printError(failedListText(waiter.counts().failure, failedList, retry.text, retry.proxy,
                                  session.optionsFilePath())
                       .text);
    }
    return status;
}

}  // namespace

int collect(const Arguments& args) {
    holdInterrupts();
    // A list named as a journal would be taken for one, and removed with it.
    if (isJournalName(args.list)) {
        printError(userText(Problem{ProblemCode::JournalNameRefused, args.list}).text);
        return kUsage;
    }
    Session session(resolveProgramFolder(args.home));
    // Before the credentials' fetch, which would otherwise fail on a dead proxy unexplained.
    if (const int status = useProxy(session, args)) {
        return status;
    }

    const ListFileContent list = readListFile(args.list);
    if (!list.readable) {
        printError(userText(Problem{ProblemCode::ListUnreadable, args.list}).text);
        return kNoInput;
    }
    // A list without rows says only that: not that it was imported, skipping its lines.
    if (list.rows.empty()) {
        printError(userText(Problem{ProblemCode::ListHasNoItems, args.list}).text);
        return kNoInput;
    }
    if (list.skippedLines > 0) {
        printError(listImportedText(list.readable, list.skippedLines).text);
    }
    const ChosenOutput output = chooseOutputPath(absolutePath(args.out));
    if (output.problem) {
        printError(userText(*output.problem).text);
        return kUsage;
    }
    // The CSV file would take the list's place.
    std::error_code error;
    if (std::filesystem::equivalent(nativePath(args.list), nativePath(output.target.csvPath),
                                    error)) {
        printError(userText(Problem{ProblemCode::OutputIsList, output.target.csvPath}).text);
        return kUsage;
    }

    TerminalLog terminal;
    RunWaiter waiter(terminal);
    std::stop_source opening;
    // The watch below calls into the waiter: its task ends before they go.
    struct CloseFirst {
        Session& session;
        ~CloseFirst() { session.close(); }
    } closeFirst{session};
    // From here on Ctrl-C and SIGTERM act at once: on the credentials' fetch, then on the run.
    watchInterrupts(session.tasks(), [&waiter, &opening] {
        opening.request_stop();
        waiter.interrupt();
    });
    // Before open: loading the credentials may already have something to say.
    session.log().addListener(&terminal);
    const OpenOutcome opened = session.open(waiter, opening.get_token());
    if (interrupted()) {
        session.close();
        session.log().removeListener(&terminal);
        terminal.drain();
        printError(userText(Problem{ProblemCode::StoppedWithoutCsv, {}}).text);
        return kInterrupted;
    }
    if (opened.status == OpenStatus::NoCredentials) {
        session.log().removeListener(&terminal);
        terminal.drain();
        return showNoCredentials(opened);
    }
    session.setOutputTarget(output.target);
    session.itemList().appendAll(list.rows);
    overrideReferences(session.options(), args);

    // The flags answer the start's questions; what they leave open refuses it.
    StartStep step = session.startCollecting(collectAnswers(args));
    if (std::holds_alternative<RunReady>(step)) {
        step = session.launchRun();
    }
    if (const auto* refused = std::get_if<StartRefusal>(&step)) {
        const int status = showCollectRefusal(*refused);
        session.close();
        session.log().removeListener(&terminal);
        return status;
    }
    return waitForRunEnd(session, waiter, terminal, args, output.target.csvPath);
}

}  // namespace quill::cli
