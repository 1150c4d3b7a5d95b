// quillmor-cli collect: one collection run over a list file.

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "commands.h"
#include "common/activity_log.h"
#include "common/gbk_literal.h"
#include "common/item_list.h"
#include "engine/collection_run.h"
#include "gateway/credential_loader.h"
#include "intake/list_file.h"
#include "settings/endpoints.h"
#include "settings/options_file.h"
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

RunWaiter* activeWaiter = nullptr;

}  // namespace

int collect(const Arguments& args) {
    const std::string folder = programFolder(args);
    const Endpoints endpoints = loadEndpoints(folder);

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

    const CredentialLoad credentials = loadCredentials(endpoints, folder);
    if (credentials.entries.empty()) {
        printError("预定信息 加载失败，请重新启动--"_gbk);
        printError("（读取："_gbk + credentials.source + "）"_gbk);
        return kNoCredentials;
    }
    CredentialPool pool(credentials.entries);

    Options options;
    loadOptions(options, optionsFilePath(folder));

    ItemList items;
    items.appendAll(list.rows);
    ActivityLog log;
    TerminalLog terminal;
    log.addListener(&terminal);
    RunWaiter waiter(terminal);
    activeWaiter = &waiter;

    CollectionController controller(
        RunEnvironment{items, log, options, pool, endpoints, [&] { return output.target; }},
        waiter);
    watchInterrupts([] { activeWaiter->interrupt(); });
    if (auto problem = controller.startRun()) {
        printError(problem->text);
        return kCannotWrite;  // the path's form was checked above: its folder is what failed
    }
    waiter.waitForEndOrInterrupt();
    // Ctrl-C after the totals stops nothing: the CSV file they announced is being written.
    if (interrupted() && controller.stopRun()) {
        terminal.endProgress();
        printError("已停止：CSV 文件没有写出。"_gbk);
        std::_Exit(kInterrupted);  // workers may still be ending their requests
    }
    const bool written = waiter.waitForCsv();
    terminal.endProgress();
    controller.waitForWorkers();
    log.removeListener(&terminal);
    if (!written) {
        return kCannotWrite;
    }
    std::printf("%s\n", gbkToUtf8(output.target.csvPath).c_str());
    return kOk;
}

}  // namespace quill::cli
