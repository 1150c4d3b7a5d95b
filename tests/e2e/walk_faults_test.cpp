// Shop and category walks against the sandbox's page faults: a page that is blocked, sent to
// a login page, refused or slow is tried again, and one that never answers as a listing page
// is named in the log; the walk's end says what it got, and a stop ends it at once.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "common/activity_log.h"
#include "common/gbk_text.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "intake/address_intake.h"
#include "intake/page_items.h"
#include "support/sandbox_process.h"
#include "web/web_limits.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

// Walks shops and a category through AddressIntake against a local sandbox and compares the rows,
// log lines and end report with what the pages should give. The fixture's add() runs one intake to
// its end and packs the outcome into a Walked, which the tests then check. Faults are held by the
// sandbox rather than the intake and stay set until changed, so each switch has to come before the
// walk it is meant for. The stop test drives an intake itself, because it must act while the walk
// is still running.
struct Walked {
    std::vector<ItemListRow> rows;
    std::vector<std::string> lines;  // UTF-8
    IntakeEnd end;
    EnumerationTarget target;

    // Each line adds 0 or 1, so the result is a number of lines, not of matches. Whatever stands
    // before the text is ignored, but the end must fit exactly, so callers include the closing
    // "\r\n".
    int linesEndingWith(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines) {
            n += line.ends_with(text);
        }
        return n;
    }
    int linesContaining(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines) {
            n += line.find(text) != std::string::npos;
        }
        return n;
    }
};

class WalkFaults : public ::testing::Test {
  protected:
    WalkFaults() {
        endpoints_.itemHost = sandbox_.itemHost();
        endpoints_.mallItemHost = sandbox_.mallItemHost();
    }

    // One intake into the list (a fresh one unless given), short retry waits.
    Walked add(const std::string& address, IntakeMode mode, ItemList* into = nullptr) {
        ItemList own;
        ItemList& list = into ? *into : own;
        // Rows from this index on are the ones this call added, which is how a walk into a list
        // that already holds items returns only its own. It relies on new rows going to the end.
        const std::size_t before = list.size();
        ActivityLog log;
        ActivityLogRecorder recorder;
        log.addListener(&recorder);
        Walked walked;
        std::mutex mutex;
        {
            // The runner is declared before the intake that uses it, so it is destroyed after it.
            // The block ends both before the listener is removed and before rows and lines are
            // collected.
            TaskRunner tasks;
            AddressIntake intake(list, log, endpoints_, tasks, fetchWebPage, {20ms, 20ms});
            intake.addToList(address, mode, {}, [&](const IntakeEnd& end) {
                std::lock_guard lock(mutex);
                walked.end = end;
            });
            // The walk reports its end through the callback, so without this wait the target, the
            // end report and the rows could be read half finished.
            intake.waitForWalks();
            walked.target = intake.lastTarget();
        }
        log.removeListener(&recorder);
        const std::vector<ItemListRow> all = list.rows();
        walked.rows.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // The log holds GBK, while the texts the tests look for are UTF-8 literals; unconverted,
        // the Chinese ones would never match.
        for (const std::string& line : recorder.lines()) {
            walked.lines.push_back(gbkToUtf8(line));
        }
        return walked;
    }

    // The ids a walk page holds, read straight from the sandbox.
    std::set<std::string> pageIds(const EnumerationTarget& target, int page) const {
        RegexMatcher items;
        RegexMatcher prices;
        // Uses the walk's own address for the page, so the ids belong to the same page number the
        // faults are aimed at. Call it with no fault set, or it reads the faulty answer instead.
        const PageItems found = readPageItems(fetchWebPage(walkPageAddress(target, page), {}).text,
                                              endpoints_.itemHost, items, prices);
        std::set<std::string> ids;
        for (const ItemListRow& row : found.rows) {
            ids.insert(row.itemId);
        }
        return ids;
    }

    // GoogleTest builds a new fixture for each test, so each one starts with its own sandbox
    // object.
    test::SandboxProcess sandbox_;
    Endpoints endpoints_;
};

TEST_F(WalkFaults, EveryPageHasAnOutcome) {
    struct Target {
        const char* what;
        std::string address;
        IntakeMode mode;
    };
    struct Fault {
        const char* what;
        std::string switches;
        std::string reason;  // empty: the fault clears within the tries
    };
    const Target targets[] = {
        {"普通 shop", sandbox_.shop("putong") + "index.htm", IntakeMode::Shop},
        {"旺铺 shop", sandbox_.shop("wangpu"), IntakeMode::Shop},
        {"category", sandbox_.shop("putong") + "category-700001001.htm", IntakeMode::List},
    };
    const Fault faults[] = {
        {"verification page", "walk_fault=block", "答复不是宝贝列表页（可能是验证页或登录页）"},
        {"302 to a login page", "walk_fault=login",
         "被转到了登录页（" + sandbox_.base() + "member/login.jhtml）"},
        {"403", "walk_fault=403", "答复HTTP状态 403"},
        {"stall, then the page", "walk_fault=stall&walk_fault_times=1&stall_seconds=5", ""},
        {"503 once", "walk_fault=503&walk_fault_times=1", ""},
    };
    // The limit must stay below the 5 s stall: the first read then gives up after 1.5 s, and as
    // the fault strikes once, the retry gets the page.
    WebLimits limits;
    limits.httpFetchTimeout = 1500ms;  // the stalled page's first read gives up soon
    ScopedWebLimits shortTimeOut(limits);

    for (const Target& t : targets) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(sandbox_.setFaults("reset=1"));
        const Walked clean = add(t.address, t.mode);
        const int pages = clean.target.pageCount;
        // The faults below strike page 2, so a target with a single page would test nothing.
        ASSERT_GE(pages, 2);
        ASSERT_FALSE(clean.rows.empty());
        EXPECT_EQ(clean.end.pagesRead, pages);
        EXPECT_EQ(clean.linesContaining("读取失败："), 0);
        const std::set<std::string> secondPage = pageIds(clean.target, 2);
        ASSERT_FALSE(secondPage.empty());
        // The rows expected when page 2 is lost, kept in the order of the clean walk because the
        // comparison goes by position. This holds only while page 2 shares no item with another
        // page: the walk would still add such an item, but it is left out here.
        std::vector<ItemListRow> withoutSecond;
        for (const ItemListRow& row : clean.rows) {
            if (secondPage.count(row.itemId) == 0) {
                withoutSecond.push_back(row);
            }
        }

        for (const Fault& f : faults) {
            SCOPED_TRACE(f.what);
            ASSERT_TRUE(sandbox_.setFaults("reset=1"));
            ASSERT_TRUE(sandbox_.setFaults(f.switches + "&walk_fault_pages=2"));
            const Walked walked = add(t.address, t.mode);
            const bool fails = !f.reason.empty();
            EXPECT_EQ(walked.rows, fails ? withoutSecond : clean.rows);
            // The bool compares as 1 or 0: exactly one line gives the reason when the page is
            // lost, and none does when a retry succeeds.
            EXPECT_EQ(walked.linesEndingWith("  第 2 页读取失败：" + f.reason + "\r\n"), fails);
            EXPECT_EQ(walked.linesContaining("读取失败："), fails ? 1 : 0);
            EXPECT_EQ(walked.end.pagesFailed, fails ? 1 : 0);
            // The summary must appear once with every number right. With 3 pages and one lost it
            // reads "读取 2/3 页" and "读取失败 1 页"; after a successful retry, "3/3" and "0 页".
            EXPECT_EQ(
                walked.linesEndingWith(
                    "  读取结束：读取 " + std::to_string(fails ? pages - 1 : pages) + "/" +
                    std::to_string(pages) + " 页，添加 " + std::to_string(walked.rows.size()) +
                    " 个宝贝，重复跳过 0 个，读取失败 " + (fails ? "1" : "0") + " 页\r\n"),
                1);
            EXPECT_EQ(walked.linesContaining("有页面读取失败，列表可能不全"), fails ? 1 : 0);
        }
    }
}

TEST_F(WalkFaults, ACountPageThatNeverAnswersIsNamed) {
    ASSERT_TRUE(sandbox_.setFaults("walk_fault=403&walk_fault_pages=*"));
    // The count page has no page number: only the walk's pages are hit.
    const Walked walked = add(sandbox_.shop("wangpu"), IntakeMode::Shop);
    // The number of pages is still known because the count page answered, so each page of the walk
    // is counted as one failure.
    EXPECT_EQ(walked.end.pagesFailed, walked.target.pageCount);
    EXPECT_TRUE(walked.rows.empty());

    const Walked refused = add("http://127.0.0.1:1/", IntakeMode::Shop);  // nobody listens
    EXPECT_EQ(refused.linesContaining("  宝贝列表读取失败：无法连接（"), 1);
    // Said why; neither a wrong address nor an empty count follows.
    EXPECT_EQ(refused.linesContaining("地址输入不正确"), 0);
    EXPECT_EQ(refused.linesContaining("共搜索到"), 0);
    EXPECT_EQ(refused.end.pagesFailed, 1);
    EXPECT_TRUE(refused.end.mayBeShort());
}

TEST_F(WalkFaults, TheSameShopTwiceAddsEachItemOnce) {
    ItemList list;
    const Walked first = add(sandbox_.shop("putong"), IntakeMode::Shop, &list);
    ASSERT_FALSE(first.rows.empty());
    const std::size_t items = first.rows.size();
    const Walked second = add(sandbox_.shop("putong"), IntakeMode::Shop, &list);
    EXPECT_EQ(list.size(), items);
    EXPECT_EQ(second.end.added, 0u);
    EXPECT_EQ(second.end.skipped, items);
    EXPECT_EQ(second.linesEndingWith("  已在列表中的 " + std::to_string(items) +
                                     " 个宝贝没有重复添加\r\n"),
              1);

    // A walk after a failed page adds only what is missing.
    list.clear();
    ASSERT_TRUE(sandbox_.setFaults("walk_fault=block&walk_fault_pages=3"));
    const Walked partial = add(sandbox_.shop("putong"), IntakeMode::Shop, &list);
    ASSERT_EQ(partial.end.pagesFailed, 1);
    ASSERT_TRUE(sandbox_.setFaults("reset=1"));
    const Walked again = add(sandbox_.shop("putong"), IntakeMode::Shop, &list);
    EXPECT_EQ(list.size(), items);
    // Items already in the list are skipped and the lost page's items are added. If the shop had
    // 60 items with 20 of them on page 3, this walk would skip 40 and add 20.
    EXPECT_EQ(again.end.skipped, partial.rows.size());
    EXPECT_EQ(again.end.added, items - partial.rows.size());
}

TEST_F(WalkFaults, AStopEndsTheWalkAndKeepsWhatWasRead) {
    ASSERT_TRUE(sandbox_.setFaults("latency_ms=150"));
    ItemList list;
    ActivityLog log;
    ActivityLogRecorder recorder;
    log.addListener(&recorder);
    TaskRunner tasks;
    AddressIntake intake(list, log, endpoints_, tasks);
    std::mutex mutex;
    std::optional<IntakeEnd> ended;
    intake.addToList(sandbox_.shop("big"), IntakeMode::Shop, {}, [&](const IntakeEnd& end) {
        std::lock_guard lock(mutex);
        ended = end;
    });
    // Stopping only after the first rows have arrived gives the stop something to keep, and the
    // latency set above leaves pages still unread at that moment.
    while (list.size() == 0) {
        std::this_thread::sleep_for(10ms);
    }
    intake.stopAdding();
    intake.waitForWalks();
    log.removeListener(&recorder);
    // Held to the end of the test. That does not block the walk below, since add() has a mutex of
    // its own.
    std::lock_guard lock(mutex);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->stopped);
    EXPECT_LT(ended->pagesRead, ended->pagesExpected);
    EXPECT_EQ(ended->added, list.size()) << "what was read stays";
    int stoppedLines = 0;
    for (const std::string& line : recorder.lines()) {
        stoppedLines += gbkToUtf8(line).find("  读取已停止：读取 ") != std::string::npos;
    }
    EXPECT_EQ(stoppedLines, 1);

    // The stop was for that walk: the next one reads every page.
    ASSERT_TRUE(sandbox_.setFaults("latency_ms=0"));
    ItemList next;
    const Walked after = add(sandbox_.shop("wangpu"), IntakeMode::Shop, &next);
    EXPECT_FALSE(after.end.stopped);
    EXPECT_EQ(after.end.pagesRead, after.target.pageCount);
}

}  // namespace
}  // namespace quill
