// quillmor-cli collect: one collection run over a list file.

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "commands.h"
#include "common/gbk_literal.h"
#include "common/program_folder.h"
#include "intake/list_file.h"
#include "session/session.h"
#include "terminal.h"

namespace quill::cli {
namespace {

// Waits for the end of the run: the CSV file written (or not), or Ctrl-C.
class RunWaiter : public RunListener {
  public:
    explicit RunWaiter(TerminalLog& terminal) : terminal_(terminal) {}

    void buttonsChanged(const RunButtons&) override {}
    void pauseCaptionChanged(bool) override {}
    void itemDone(int done, int total) override { terminal_.progress(done, total); }
    void runFinished(const RunCounts&) override {}
    void csvWritten(const std::string&, bool written) override {
        std::lock_guard lock(mutex_);
        done_ = true;
        written_ = written;
        changed_.notify_all();
    }
    void showMessage(const UserMessage& message) override { printError(message.text); }

    void interrupt() {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }
    // Until the CSV file has been written (or not), or Ctrl-C.
    void waitForEndOrInterrupt() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ || interrupted_; });
    }
    // True when the CSV file was written.
    bool waitForCsv() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
        return written_;
    }

  private:
    TerminalLog& terminal_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool written_ = false;
    bool interrupted_ = false;
};

}  // namespace

int collect(const Arguments& args) {
    Session session(resolveProgramFolder(args.home));

    const ListFileContent list = readListFile(args.list);
    if (!list.readable) {
        printError("无法读取宝贝列表文件："_gbk + args.list);
        return kNoInput;
    }
    if (list.skippedLines > 0) {
        printError(importedMessage(list).text);
    }
    if (list.rows.empty()) {
        printError("宝贝列表中没有宝贝："_gbk + args.list);
        return kNoInput;
    }
    const ChosenOutput output = chooseOutputPath(absolutePath(args.out));
    if (output.problem) {
        printError(output.problem->text);
        return kUsage;
    }

    TerminalLog terminal;
    RunWaiter waiter(terminal);
    const OpenOutcome opened = session.open(waiter);
    if (opened.status == OpenStatus::NoCredentials) {
        printError("预定信息 加载失败，请重新启动--"_gbk);
        printError("（读取："_gbk + opened.credentialSource + "）"_gbk);
        return kNoCredentials;
    }
    session.setOutputTarget(output.target);
    session.itemList().appendAll(list.rows);
    session.log().addListener(&terminal);

    CollectionController& controller = *session.controller();
    watchInterrupts(session.tasks(), [&waiter] { waiter.interrupt(); });
    if (auto problem = controller.startRun()) {
        printError(problem->text);
        session.close();
        return kCannotWrite;  // the path's form was checked above: its folder is what failed
    }
    waiter.waitForEndOrInterrupt();
    // Ctrl-C after the totals stops nothing: the CSV file they announced is being written.
    if (interrupted() && controller.stopRun()) {
        session.close();  // the stopped workers leave at once; nothing more is written
        terminal.endProgress();
        printError("已停止：CSV 文件没有写出。"_gbk);
        session.log().removeListener(&terminal);
        return kInterrupted;
    }
    const bool written = waiter.waitForCsv();
    terminal.endProgress();
    session.close();
    session.log().removeListener(&terminal);
    if (!written) {
        return kCannotWrite;
    }
    std::printf("%s\n", gbkToUtf8(output.target.csvPath).c_str());
    return kOk;
}

}  // namespace quill::cli
