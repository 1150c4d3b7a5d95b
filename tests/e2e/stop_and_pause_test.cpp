// Stop and pause at random moments of a run, a few hundred times over: once stopRun has
// returned, nothing of that run may appear (no log line, no event, no file, no CSV), its
// workers end, and the next run on the same controller copies the whole list: a start into
// the stopped run's file continues its journal, reusing every row it holds as it is.
//
// The seed is printed; QUILLMOR_STOP_SEED repeats a sequence and QUILLMOR_STOP_RUNS sets the
// number of runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <thread>

#include "support/answered_start.h"
#include "support/resume_check.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"

namespace quill {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Items 1 to 5: main, property and description pictures, Chinese names, a foreign and an
// empty picture, an address twice.
constexpr int kItems = 5;

long environmentNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// The step a run was in, judged by the last line it logged.
enum Step {
    NoLineYet,
    GatewayCall,
    Description,
    DescriptionPictures,
    MainPictures,
    PropertyPictures,
    ItemEnd,
    StepCount
};
constexpr std::array<const char*, StepCount> kStepNames = {"before any line",
                                                           "gateway call",
                                                           "fields and description",
                                                           "description pictures",
                                                           "main pictures",
                                                           "property pictures",
                                                           "item end"};

Step stepOf(const std::string& utf8Line) {
    const auto has = [&](const char* text) { return utf8Line.find(text) != std::string::npos; };
    if (has("描述图片")) {
        return DescriptionPictures;
    }
    if (has("宝贝主图数据")) {
        return MainPictures;
    }
    if (has("销售属性图片数据")) {
        return PropertyPictures;
    }
    if (has("描述信息") || has("获取成功") || has("开始获取")) {
        return Description;
    }
    if (has("下载完成！")) {
        return ItemEnd;
    }
    return GatewayCall;
}

struct Figures {
    int runs = 0;
    int stopped = 0;
    int finishedFirst = 0;  // the stop came after the run had finished
    int stopsWhilePaused = 0;
    int pauses = 0;
    int resumes = 0;
    int itemsStarted = 0;
    int picturesBeforeStop = 0;
    int latencySettings = 0;
    int fullRuns = 0;
    int rowsChecked = 0;
    int continued = 0;   // stopped runs continued from a journal with rows
    int rowsReused = 0;  // journal rows those runs took as they were
    int lost = 0;        // rows missing or wrong in a full run
    int late = 0;        // lines, events or files after stopRun returned
    std::array<int, StepCount> steps{};
};

class StopAndPause : public ::testing::Test {
  protected:
    StopAndPause() : run_(sandbox_) {
        run_.addCatalogueItems(1, kItems);
        run_.setCsvName("out/healthy.csv");
        EXPECT_TRUE(run_.runToEnd());
        healthyRows_ = run_.comparableRows();
        EXPECT_EQ(healthyRows_.size(), static_cast<std::size_t>(kItems));
    }

    // A run without stop on the same controller: the whole list, exactly. Notes how long
    // it took.
    void checkFullRun(const std::string& name, Figures& figures) {
        run_.setCsvName(name);
        const std::size_t seen = run_.events().count();
        const auto start = SteadyClock::now();
        ASSERT_TRUE(run_.runToEnd());
        noteRunLength(SteadyClock::now() - start);
        ++figures.fullRuns;
        const auto rows = run_.comparableRows();
        figures.rowsChecked += static_cast<int>(rows.size());
        bool exact = rows == healthyRows_ && run_.csvRows().size() == rows.size();
        const auto events = run_.events().events();
        int finished = 0;
        for (std::size_t i = seen; i < events.size(); ++i) {
            if (events[i].kind == test::RunEvent::Kind::Finished) {
                ++finished;
                exact =
                    exact && events[i].counts.total == kItems && events[i].counts.success == kItems;
            }
        }
        exact = exact && finished == 1;
        if (!exact) {
            ++figures.lost;
            ADD_FAILURE() << "full run " << name << ": " << rows.size() << " rows, " << finished
                          << " completions";
        }
    }

    // Continues the stopped run in its own file: the whole list, the journal's rows reused.
    void checkContinuedRun(Figures& figures) {
        const test::JournalSnapshot before = test::snapshotJournal(run_, sandbox_);
        const auto start = SteadyClock::now();
        ASSERT_TRUE(run_.runToEnd());
        if (before.rows.empty()) {
            noteRunLength(SteadyClock::now() - start);  // nothing to reuse: a whole run
        } else {
            ++figures.continued;
            figures.rowsReused += static_cast<int>(before.rows.size());
        }
        ++figures.fullRuns;
        const auto rows = run_.comparableRows();
        figures.rowsChecked += static_cast<int>(rows.size());
        const bool kept = test::checkContinued(run_, sandbox_, before);
        if (!kept || rows != healthyRows_) {
            ++figures.lost;
            ADD_FAILURE() << "continued run: " << rows.size() << " rows, " << before.rows.size()
                          << " from the journal";
        }
    }

    // How long a whole run takes now: the median of the latest ones, so that stops keep
    // spreading over a whole run when the machine gets busier or quieter.
    void noteRunLength(SteadyClock::duration length) {
        recentRuns_.push_back(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(length).count()));
        if (recentRuns_.size() > 15) {
            recentRuns_.pop_front();
        }
    }
    int runLengthMs() const {
        std::vector<int> sorted(recentRuns_.begin(), recentRuns_.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 1 : std::max(1, sorted[sorted.size() / 2]);
    }

    test::SandboxProcess sandbox_;
    test::SandboxCollection run_;
    std::map<std::string, test::CsvRecord> healthyRows_;
    std::deque<int> recentRuns_;
};

TEST_F(StopAndPause, NothingAppearsAfterStopAndTheNextRunIsWhole) {
    const unsigned seed = static_cast<unsigned>(
        environmentNumber("QUILLMOR_STOP_SEED", static_cast<long>(std::random_device{}())));
    const int runs =
        static_cast<int>(environmentNumber("QUILLMOR_STOP_RUNS", kSanitized ? 100 : 300));
    std::printf("stop loop: seed %u (QUILLMOR_STOP_SEED), %d runs\n", seed, runs);
    std::fflush(stdout);
    std::mt19937 random(seed);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    // How long one whole run takes here, with the latency the loop uses most.
    ASSERT_TRUE(sandbox_.setFaults("latency_ms=3"));
    Figures figures;
    for (int m = 0; m < 3; ++m) {
        checkFullRun("out/measure" + std::to_string(m) + ".csv", figures);
    }
    std::printf("stop loop: one whole run takes %d ms\n", runLengthMs());

    bool held = false;  // the pause button shows "继续"
    for (int i = 0; i < runs && !HasFatalFailure(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i) + ", seed " + std::to_string(seed));
        ++figures.runs;
        const int latency = uniform(0, 6);
        ASSERT_TRUE(sandbox_.setFaults("latency_ms=" + std::to_string(latency)));
        ++figures.latencySettings;

        // When to stop (a little beyond a whole run, so that some stops come after the
        // end), and when to press the pause button before that.
        const int runMs = runLengthMs();
        const int stopAt = uniform(0, runMs + runMs / 8);
        std::vector<int> presses;
        switch (uniform(0, 3)) {
            case 0:
                break;  // a plain stop
            case 1:
                presses.push_back(uniform(0, stopAt));  // pause, then stop while held
                break;
            default:
                for (int n = uniform(2, 6); n > 0; --n) {
                    presses.push_back(uniform(0, stopAt));
                }
                break;
        }
        std::sort(presses.begin(), presses.end());

        const std::string base = "out/" + std::to_string(i);
        run_.setCsvName(base + "/stopped.csv");
        const std::string folder = run_.folder() + "/" + base;
        const std::size_t linesBefore = run_.lines().lines().size();
        const std::size_t eventsBefore = run_.events().count();
        const auto start = SteadyClock::now();
        ASSERT_FALSE(test::startAnswered(run_.controller()));
        for (int at : presses) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(at));
            run_.controller().pauseOrResume();
            held = !held;
            (held ? figures.pauses : figures.resumes) += 1;
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(stopAt));
        const bool stopped = run_.controller().stopRun();

        // What stands now is all the run may ever leave.
        const std::vector<std::string> lines = run_.utf8Lines();
        const std::vector<test::RunEvent> events = run_.events().events();
        const test::FolderSnapshot files = test::snapshotFolder(folder);
        const bool csvAtStop = test::fileExists(run_.target().csvPath);

        bool finished = false;
        for (std::size_t e = eventsBefore; e < events.size(); ++e) {
            finished |= events[e].kind == test::RunEvent::Kind::Finished;
        }
        // Either the stop took the run, and its own event (the run idle) is the last one, or
        // the run had announced its end and the stop did nothing.
        ASSERT_NE(stopped, finished);
        if (stopped) {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back().kind, test::RunEvent::Kind::State);
            EXPECT_EQ(events.back().state, (RunStateChanged{RunState::Idle, false}));
        }
        if (finished) {
            // The stop came too late to matter: the run ends as a whole one.
            ++figures.finishedFirst;
            ASSERT_TRUE(run_.events().waitForCsvAfter(eventsBefore, 60s));
            run_.waitForWorkers();
            const auto rows = run_.comparableRows();
            if (rows != healthyRows_) {
                ++figures.lost;
                ADD_FAILURE() << "a run that finished before its stop has " << rows.size()
                              << " rows";
            }
        } else {
            ++figures.stopped;
            figures.stopsWhilePaused += held;
            held = false;  // the stop let the hold go
            std::size_t last = lines.size();
            while (last > linesBefore && lines[last - 1].find("已停止") != std::string::npos) {
                --last;  // the stop's own line, saying what the journal keeps
            }
            figures.steps[last == linesBefore ? NoLineYet : stepOf(lines[last - 1])] += 1;
            for (std::size_t l = linesBefore; l < lines.size(); ++l) {
                figures.itemsStarted += lines[l].find("个宝贝:item ") != std::string::npos;
            }
            for (const auto& [name, size] : files) {
                if (size < 0) {
                    continue;
                }
                // A picture or journal line stored before the stop is whole: a stop never
                // cuts a write.
                const std::string bytes = test::readFile(folder + "/" + name);
                if (name.ends_with(".journal")) {
                    EXPECT_TRUE(bytes.ends_with("\n")) << name;
                    continue;
                }
                figures.picturesBeforeStop += 1;
                EXPECT_TRUE(test::isWholePicture(bytes)) << name;
            }
            run_.waitForWorkers();
            std::this_thread::sleep_for(10ms);
            const std::vector<std::string> linesAfter = run_.utf8Lines();
            const std::size_t eventsAfter = run_.events().count();
            const test::FolderSnapshot filesAfter = test::snapshotFolder(folder);
            bool clean = true;
            if (linesAfter.size() != lines.size()) {
                clean = false;
                ADD_FAILURE() << "a line after stop: " << linesAfter.back();
            }
            if (eventsAfter != events.size()) {
                clean = false;
                ADD_FAILURE() << eventsAfter - events.size() << " events after stop";
            }
            if (filesAfter != files) {
                clean = false;
                for (const auto& [name, size] : filesAfter) {
                    if (files.count(name) == 0 || files.at(name) != size) {
                        ADD_FAILURE() << "written after stop: " << name << " (" << size << ")";
                    }
                }
            }
            if (csvAtStop || test::fileExists(run_.target().csvPath)) {
                clean = false;
                ADD_FAILURE() << "a stopped run wrote its CSV file";
            }
            figures.late += !clean;
        }

        // A run that ended while held: its hold goes with the next start.
        held = false;
        if (stopped) {
            checkContinuedRun(figures);
        } else {
            checkFullRun(base + "/full.csv", figures);
        }
        std::filesystem::remove_all(folder);
    }

    std::printf(
        "stop loop summary: seed %u, %d runs: %d stopped (%d while paused), %d finished before "
        "the stop; %d pauses, %d resumes, %d latency settings (0-6 ms); %d items started in "
        "stopped runs, %d pictures stored before stops; %d full runs with %d rows checked, %d "
        "of them continuing a journal (%d rows reused); lost %d, late output %d\n",
        seed, figures.runs, figures.stopped, figures.stopsWhilePaused, figures.finishedFirst,
        figures.pauses, figures.resumes, figures.latencySettings, figures.itemsStarted,
        figures.picturesBeforeStop, figures.fullRuns, figures.rowsChecked, figures.continued,
        figures.rowsReused, figures.lost, figures.late);
    std::printf("stop loop: a whole run took %d ms at the end; last step logged at the stop:",
                runLengthMs());
    for (int s = 0; s < StepCount; ++s) {
        std::printf(" %s %d;", kStepNames[s], figures.steps[s]);
    }
    std::printf("\n");
    std::fflush(stdout);
    EXPECT_EQ(figures.lost, 0);
    EXPECT_EQ(figures.late, 0);
}

TEST(StopInStalledCalls, TheStopReachesWorkersWaitingForAnAnswer) {
    struct Case {
        const char* name;
        const char* faults;
        const char* waitingLine;  // once five of these are logged, every worker is waiting
    };
    // The default time-outs stand (90 s for the gateway, 120 s for pictures): only the stop
    // can end these calls within the test's bound.
    const Case cases[] = {
        {"gateway calls", "stall_items=*&stall_seconds=600", "个宝贝:item "},
        {"picture downloads", "picture_fault=stall&stall_seconds=600", "描述图片 1/"},
    };
    test::SandboxProcess sandbox;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sandbox.setFaults(std::string("reset=1&") + c.faults));
        test::SandboxCollection run(sandbox);
        run.addCatalogueItems(1, 10);
        ASSERT_FALSE(test::startAnswered(run.controller()));
        ASSERT_TRUE(run.waitForLines(c.waitingLine, 5, 60s));
        ASSERT_TRUE(run.controller().stopRun());
        const std::size_t lines = run.lines().lines().size();
        run.waitForWorkers(20s);  // liveness: far below the time-outs
        EXPECT_EQ(run.lines().lines().size(), lines);
        EXPECT_FALSE(test::fileExists(run.target().csvPath));
    }
}

}  // namespace
}  // namespace quill
