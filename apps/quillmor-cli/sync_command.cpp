// quillmor-cli sync: a CSV file's prices and stock brought up to date from the marketplace.

#include <cstdio>
#include <stop_token>

#include "commands.h"
#include "common/gbk_literal.h"
#include "common/program_folder.h"
#include "end_waiter.h"
#include "session/session.h"
#include "start_refusal.h"
#include "terminal.h"
#include "texts/user_texts.h"

namespace quill::cli {
namespace {

// session.open takes a RunListener, but what a sync reports comes through SyncWaiter, so these
// events are dropped.
class NoRunEvents : public RunListener {
  public:
    void runEvent(const RunEvent&) override {}
};

// Waits for the sync's end, the call limit's stop, or Ctrl-C.
class SyncWaiter : public SyncListener {
  public:
    explicit SyncWaiter(TerminalLog& terminal) : terminal_(terminal) {}

    // Only a spent call limit and SyncFinished reach end_ from here and let the waiting thread go
    // on; other problems are printed and the wait continues.
    void syncEvent(const SyncEvent& event) override {
        if (const auto* progress = std::get_if<RunProgress>(&event)) {
            terminal_.progress(progress->done, progress->total);
        } else if (const auto* problem = std::get_if<RunProblem>(&event)) {
            if (problem->problem.code == ProblemCode::CallLimitSpent) {
                // Said in the log; the same command continues later.
                end_.stop(ProblemCode::CallLimitSpent);
            } else {
                printError(userText(problem->problem).text);
            }
        } else if (const auto* finished = std::get_if<SyncFinished>(&event)) {
            end_.end(*finished);
        }
    }
    void interrupt() { end_.interrupt(); }
    void wait() { end_.wait(); }
    SyncFinished waitForFinish() { return end_.waitForEnd(); }
    bool callLimit() { return end_.stoppedBy().has_value(); }

  private:
    TerminalLog& terminal_;
    EndWaiter<SyncFinished> end_;
};

}  // namespace

int sync(const Arguments& args) {
    holdInterrupts();
    Session session(resolveProgramFolder(args.home));
    if (const int status = useProxy(session, args)) {
        return status;
    }
    const std::string csvPath = absolutePath(args.out);
    TerminalLog terminal;
    SyncWaiter waiter(terminal);
    NoRunEvents noRunEvents;
    std::stop_source opening;
    // Declared after terminal, waiter and opening, so it is destroyed before them: the session
    // closes while the objects its callbacks refer to still exist. After leave this is a second
    // close().
    struct CloseFirst {
        Session& session;
        ~CloseFirst() { session.close(); }
    } closeFirst{session};
    // The signal may come in either phase: the stop token asks an open in progress to stop, and
    // interrupt() releases waiter.wait().
    watchInterrupts(session.tasks(), [&waiter, &opening] {
        opening.request_stop();
        waiter.interrupt();
    });
    session.log().addListener(&terminal);
    const auto leave = [&](int status) {
        session.close();
        session.log().removeListener(&terminal);
        terminal.endProgress();
        terminal.drain();
        return status;
    };
    const OpenOutcome opened = session.open(noRunEvents, opening.get_token());
    // Asked before the status, so that Ctrl-C during the opening gives kInterrupted whatever open
    // returned.
    if (interrupted()) {
        return leave(kInterrupted);
    }
    if (opened.status == OpenStatus::NoCredentials) {
        printError(userText(Problem{ProblemCode::NoCredentials, {}}).text);
        printError("（读取："_gbk + opened.credentialSource + "）"_gbk);
        return leave(kNoCredentials);
    }
    session.addSyncListener(waiter);
    SyncController& sync = *session.syncController();
    StartAnswers answers;
    answers.journal = args.restart ? RunStart::Restart : RunStart::Continue;
    const StartStep step = session.startSync(csvPath, answers);
    if (const auto* refused = std::get_if<StartRefusal>(&step)) {
        printError(userText(refused->problem).text);
        return leave(refusalStatus(refused->problem.code));
    }
    waiter.wait();
    // Asked before interrupted(): a sync stopped by the call limit gives kBusy even when Ctrl-C
    // came too.
    if (waiter.callLimit()) {
        return leave(kBusy);
    }
    // If stop() returns false, the interrupt is passed over: waitForFinish waits for the end and
    // its result is reported as usual.
    if (interrupted() && sync.stop()) {
        session.close();
        session.log().removeListener(&terminal);
        terminal.endProgress();
        // The destructor of terminal drains with no time limit; abandon() makes that return at
        // once when a second was too short.
        if (!terminal.drainFor(std::chrono::seconds(1))) {
            terminal.abandon();
        }
        printError("同步已停止，CSV文件没有改动；再次同步即可继续"_gbk);
        return kInterrupted;
    }
    const SyncFinished finished = waiter.waitForFinish();
    // The status is dropped; the call empties the log queue, so that the paths come after the last
    // log line on standard output.
    leave(kOk);
    if (!finished.written) {
        return kCannotWrite;
    }
    std::printf("%s\n", gbkToUtf8(finished.csvPath).c_str());
    if (!finished.reportPath.empty()) {
        std::printf("%s\n", gbkToUtf8(finished.reportPath).c_str());
    }
    // Buffered paths could otherwise appear after the failed-items line when both streams go to
    // one place.
    std::fflush(stdout);
    if (!finished.failedListPath.empty()) {
        printError("读取失败的宝贝："_gbk + finished.failedListPath);
    }
    // A missing report outranks failed items: with 3 failed and no report the status is
    // kCannotWrite, not kItemsFailed.
    if (finished.reportPath.empty()) {
        return kCannotWrite;  // the file is up to date; what changed is told nowhere else
    }
    return finished.counts.failed > 0 ? kItemsFailed : kOk;
}

}  // namespace quill::cli
