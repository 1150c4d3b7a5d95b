/*
 * Lets a collection run work against a local scripted server and makes its outcome visible to a
 * test. The item id decides the answer: its prefix selects a normal item, one without a title, a
 * call limit or a call that gets no reply. A test adds rows, starts the run, and then waits on the
 * listener or stops the run at a known point. The server and the run work on threads of their own,
 * so what they share with the test is atomic or behind the listener's mutex.
 */
#pragma once
// The collection controller's fixture for the unit tests of a run: a scripted gateway that
// answers each item id, the program's objects, and a listener that records what the run tells.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "common/gbk_text.h"
#include "common/text_between.h"
#include "engine/collection_run.h"
#include "engine/csv_row.h"
#include "engine/existing_csv.h"
#include "engine/journal_expectation.h"
#include "engine/run_journal.h"
#include "intake/list_file.h"
#include "support/answered_start.h"
#include "support/csv_reader.h"
#include "support/scripted_http_server.h"
#include "support/temp_folder.h"

namespace quill {

// "limited-5" gets the call limit error, "untitled-5" an item with an empty title, and "5" an item
// titled "Item 5". Price and stock are the same for each item answered.
inline std::string answerFor(const std::string& id) {
    if (id.starts_with("limited-")) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>7</code><msg>App "
               "Call Limited</msg><sub_code>accesscontrol.limited-by-app-access-count</sub_code>"
               "</error_response>";
    }
    const std::string title = id.starts_with("untitled") ? "" : "Item " + id;
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_get_response><item><title>" + title +
           "</title><price>10.00</price><num>3</num></item></item_get_response>";
}

// Records what the run tells its front end.
class RecordingListener : public RunListener {
  public:
    void runEvent(const RunEvent& event) override {
        std::unique_lock lock(mutex_);
        if (const auto* e = std::get_if<RunStateChanged>(&event)) {
            states_.push_back(*e);
        } else if (const auto* e = std::get_if<RunProgress>(&event)) {
            done_ = e->done;
        } else if (const auto* e = std::get_if<RunCompleted>(&event)) {
            counts_ = e->counts;
            failedListPath_ = e->failedListPath;
            ++finished_;
            if (onCompleted_) {
                // The callback runs without the lock, because it may call held(), which takes the
                // same mutex and would otherwise deadlock.
                lock.unlock();
                onCompleted_();
            }
        } else if (const auto* e = std::get_if<CsvOutcome>(&event)) {
            written_ = e->written;
            nothingCopied_ = e->nothingCopied;
            // The end is marked by the CSV outcome and not by RunCompleted, so a waiting test
            // wakes only when the file's result is recorded as well.
            ended_ = true;
            changed_.notify_all();
        } else if (const auto* e = std::get_if<RunProblem>(&event)) {
            problems_.push_back(e->problem);
        }
    }
    bool held() {
        std::lock_guard lock(mutex_);
        return !states_.empty() && states_.back().held;
    }
    // Returns false if no outcome came within 30 seconds. An end that came before the call is
    // still seen, because the flag is tested before waiting.
    bool waitForEnd() {
        std::unique_lock lock(mutex_);
        const bool ended =
            changed_.wait_for(lock, std::chrono::seconds(30), [&] { return ended_; });
        // Cleared under the same lock; left set, it would make the wait for a second run return at
        // once with the first run's result.
        ended_ = false;  // ready for the next run
        return ended;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RunStateChanged> states_;
    std::vector<Problem> problems_;
    RunCounts counts_;
    int finished_ = 0;
    int done_ = 0;
    std::string failedListPath_;
    bool written_ = false;
    bool nothingCopied_ = false;
    bool ended_ = false;
    // Runs on the finishing worker once the completion is recorded, before the CSV file.
    std::function<void()> onCompleted_;
};

class CollectionRunTest : public ::testing::Test {
  protected:
    // The server's handler takes the id from between "num_iid=" and the next "&" of the request
    // line. A "held-" id is counted and left unanswered while holdHeld_ is true; clearing the flag
    // lets later calls for it through.
    CollectionRunTest()
        : gateway_([this](const test::RecordedRequest& request) {
              const std::string id = textBetween(request.requestLine, "num_iid=", "&");
              if (id.starts_with("held-") && holdHeld_) {
                  ++heldCalls_;
                  return test::silence();
              }
              test::ServerReply reply = test::httpAnswer(200, answerFor(id));
              reply.pause = std::chrono::milliseconds(gatewayDelayMs_.load());
              return reply;
          }),
          pool_(std::vector<AppCredential>{{"k1", "s1"}}) {
        log_.addListener(&recorder_);
        endpoints_.gatewayAddress = gateway_.address("/router/rest?");
        options_.update([](OptionsValues& v) { v.outputVersion = OutputVersion::Assistant4; });
        target_ = OutputTarget::fromPath(folder_.file("out.csv"));
    }
    // The recorder is declared after the log and so destroyed before it; it has to come off first,
    // or the log would keep a pointer to a dead listener.
    ~CollectionRunTest() override { log_.removeListener(&recorder_); }

    // As `collect --replace` starts a run: a journal of this run is continued.
    std::optional<Problem> start(RunStart how = RunStart::Continue) {
        return test::startAnswered(controller(), how);
    }
    // Built on first use, so a test can still set callLimitPatience_ before then; a later change
    // has no effect. The target is different: it is looked up through the lambda whenever the
    // controller asks, so target_ may change between runs.
    CollectionController& controller() {
        if (!controller_) {
            RunEnvironment environment{list_,
                                       log_,
                                       options_,
                                       pool_,
                                       tasks_,
                                       endpoints_,
                                       [this] { return target_; },
                                       std::chrono::milliseconds(1)};
            environment.callLimitPatience = callLimitPatience_;
            controller_ = std::make_unique<CollectionController>(environment, listener_);
        }
        return *controller_;
    }
    std::chrono::milliseconds callLimitPatience_{std::chrono::minutes(10)};
    void addRows(std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            list_.append({std::string("name-") + id, "", "", id});
        }
    }
    // Waits until that many items have ended and the held calls have reached the server (a
    // call still unsent would not go out after the stop), then stops the run.
    void stopOnceItemsEnded(int items, int held) {
        // With items 2 and held 1, the loop goes on until two completion lines are logged and one
        // held call has arrived. It gives up after 20000 sleeps of 1 ms, at least 20 seconds, and
        // the check on heldCalls_ then fails if a held call is still absent.
        ASSERT_TRUE(gateway_.waitForRequests(static_cast<std::size_t>(items)));
        for (int tries = 0;
             tries < 20000 && (linesContaining(" 个宝贝 下载完成！") < items || heldCalls_ < held);
             ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(heldCalls_.load(), held);
        ASSERT_TRUE(controller().stopRun());
        controller().waitForWorkers();
    }
    int linesContaining(const std::string& text) const {
        int n = 0;
        for (const std::string& line : recorder_.lines()) {
            // The comparison adds 1 or 0, so a line counts once however often it holds the text.
            // Log lines are GBK and are converted to match the UTF-8 text.
            n += gbkToUtf8(line).find(text) != std::string::npos;
        }
        return n;
    }

    // The order of the members is part of the design: the atomics come before the server whose
    // threads read them, and the controller comes last, so it is destroyed while the list, log,
    // options and task runner it was given still exist.
    test::TempFolder folder_;
    std::atomic<int> gatewayDelayMs_{0};  // read by the server's threads
    std::atomic<bool> holdHeld_{true};    // calls for "held-" ids never answer
    std::atomic<int> heldCalls_{0};       // held calls the server has received
    test::ScriptedHttpServer gateway_;
    ItemList list_;
    ActivityLog log_;
    ActivityLogRecorder recorder_;
    Options options_;
    CredentialPool pool_;
    Endpoints endpoints_;
    OutputTarget target_;
    RecordingListener listener_;
    TaskRunner tasks_;
    std::unique_ptr<CollectionController> controller_;
};

}  // namespace quill
