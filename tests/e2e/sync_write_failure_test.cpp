// A sync that cannot write its files says which one and why: a full disk is named as such, and
// a report that cannot follow the rewritten CSV file never lets the seller believe the file was
// left as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/file_replace.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "session/session.h"
#include "support/program_run.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

struct NoRunEvents : RunListener {
    void runEvent(const RunEvent&) override {}
};

// What a sync told: its problems and its end.
struct SyncRecorder : SyncListener {
    void syncEvent(const SyncEvent& event) override {
        std::lock_guard lock(mutex);
        if (const auto* problem = std::get_if<RunProblem>(&event)) {
            problems.push_back(problem->problem);
        } else if (const auto* end = std::get_if<SyncFinished>(&event)) {
            finished = *end;
        }
    }
    std::optional<SyncFinished> waitForEnd() {
        for (int i = 0; i < 600; ++i) {
            {
                std::lock_guard lock(mutex);
                if (finished) {
                    return finished;
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }
    std::mutex mutex;
    std::vector<Problem> problems;
    std::optional<SyncFinished> finished;
};

class SyncWriteFailure : public ::testing::Test {
  protected:
    SyncWriteFailure() : sandbox_({"--write-home", home_.path()}) {
        std::string list;
        for (int k = 1; k <= 4; ++k) {
            list += test::catalogueListLine(k, sandbox_.itemHost());
        }
        home_.write("list.txt", list);
        const auto copied = test::runProgram(
            QUILLMOR_CLI_BIN,
            {"--home", home_.path(), "collect", "--list", home_.file("list.txt"), "--out", csv()});
        EXPECT_EQ(copied.exitStatus, 0) << copied.err;
        before_ = test::readFile(csv());
        EXPECT_TRUE(sandbox_.setFaults("item_price=" + test::catalogueId(1) + ":7.5"));
    }
    std::string csv() const { return home_.file("out/shop.csv"); }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
    std::string before_;
};

// Before, the log and the terminal said "原文件没有改动" of a file that had its new rows.
TEST_F(SyncWriteFailure, AReportThatCannotFollowSaysTheFileIsUpToDate) {
    home_.write("out/shop.sync.csv/keep", "");  // a folder where the report goes
    const auto synced =
        test::runProgram(QUILLMOR_CLI_BIN, {"--home", home_.path(), "sync", "--out", csv()});
    EXPECT_EQ(synced.exitStatus, 73);
    const std::string told = synced.out + synced.err;
    EXPECT_NE(told.find("同步报告无法写入（CSV文件已经更新）"), std::string::npos) << told;
    EXPECT_NE(told.find("报告无法写入："), std::string::npos) << told;
    EXPECT_EQ(told.find("没有改动"), std::string::npos) << told;
    EXPECT_NE(test::readFile(csv()), before_);
    EXPECT_NE(test::readFile(csv()).find(",7.5,"), std::string::npos);
    // The file is done: no journal is left to be continued into it again.
    EXPECT_FALSE(test::fileExists(csv() + ".sync"));
}

// Before, a full disk was told as "请检查保存路径及文件是否被占用".
TEST_F(SyncWriteFailure, AFullDiskIsNamedAndTheFileStaysAsItWas) {
    std::filesystem::create_symlink("/dev/full", temporaryPathOf(nativePath(csv())));
    Session session(home_.path());
    NoRunEvents noRunEvents;
    ASSERT_EQ(session.open(noRunEvents).status, OpenStatus::Ready);
    SyncRecorder recorder;
    session.addSyncListener(recorder);
    ASSERT_TRUE(std::holds_alternative<RunStarted>(session.startSync(csv())));
    const std::optional<SyncFinished> end = recorder.waitForEnd();
    ASSERT_TRUE(end.has_value());
    session.waitForSyncEvents();
    session.removeSyncListener(recorder);
    session.close();

    EXPECT_FALSE(end->written);
    ASSERT_FALSE(recorder.problems.empty());
    EXPECT_EQ(recorder.problems.front(), (Problem{ProblemCode::DiskFull, csv()}));
    EXPECT_EQ(test::readFile(csv()), before_);
    EXPECT_TRUE(test::fileExists(csv() + ".sync"));  // the next sync writes it from there
}

// Before, a report's or failed list's temporary file that a kill left stayed beside the file
// for good; the CSV file's own was already removed.
TEST_F(SyncWriteFailure, WhatAKilledEndLeftIsRemoved) {
    const std::string leftReport = csv().substr(0, csv().size() - 4) + ".sync.csv.part4242";
    const std::string leftList = csv().substr(0, csv().size() - 4) + ".failed.txt.part4243";
    home_.write("out/shop.sync.csv.part4242", utf8ToGbk("宝贝ID,宝贝名称,变化,原"));
    home_.write("out/shop.failed.txt.part4243",
                "item||" + test::catalogueId(1) + "||1.00||http://");
    home_.write("out/shop.sync.csv.part77", "a file of the seller's");
    const auto synced =
        test::runProgram(QUILLMOR_CLI_BIN, {"--home", home_.path(), "sync", "--out", csv()});
    EXPECT_EQ(synced.exitStatus, 0) << synced.err;
    EXPECT_FALSE(test::fileExists(leftReport));
    EXPECT_FALSE(test::fileExists(leftList));
    EXPECT_TRUE(test::fileExists(home_.file("out/shop.sync.csv.part77")));
}

}  // namespace
}  // namespace quill
