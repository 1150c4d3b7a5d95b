// The intake with https addresses against the sandbox marketplace. The sandbox serves plain
// http and the program trusts only the system's certificates, so a stand-in fetch sends each
// https request as http and keeps the address it was given: an https address must ask for
// the pages of its http form, on the same host, with its own scheme, and give the same rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "intake/address_intake.h"
#include "support/sandbox_process.h"

namespace quill {
namespace {

struct IntakeOutcome {
    std::vector<std::string> requests;  // sorted: the walk's five threads take pages in any order
    std::vector<ItemListRow> rows;      // sorted by id
};

class HttpsIntake : public ::testing::Test {
  protected:
    IntakeOutcome run(const std::string& address, IntakeMode mode) {
        std::mutex mutex;
        IntakeOutcome outcome;
        ItemList list;
        ActivityLog log;
        {
            TaskRunner tasks;
            const PageFetch fetch = [&](const std::string& page, const std::stop_token& stop) {
                {
                    std::lock_guard lock(mutex);
                    outcome.requests.push_back(page);
                }
                const bool secure = page.starts_with("https://");
                return fetchWebPage(secure ? "http://" + page.substr(8) : page, stop);
            };
            Endpoints endpoints;
            endpoints.itemHost = sandbox_.itemHost();
            endpoints.mallItemHost = sandbox_.mallItemHost();
            AddressIntake intake(list, log, endpoints, tasks, fetch);
            intake.addToList(address, mode);
            intake.waitForWalks();
        }
        std::sort(outcome.requests.begin(), outcome.requests.end());
        outcome.rows = list.rows();
        std::sort(outcome.rows.begin(), outcome.rows.end(),
                  [](const ItemListRow& a, const ItemListRow& b) { return a.itemId < b.itemId; });
        return outcome;
    }

    test::SandboxProcess sandbox_;
};

TEST_F(HttpsIntake, EachModeReadsOverHttpsWhatItsHttpFormReads) {
    struct Case {
        IntakeMode mode;
        std::string address;  // http
    };
    const std::string putong = sandbox_.shop("putong");
    const Case cases[] = {
        {IntakeMode::Item, "http://" + sandbox_.itemHost() + "/item.htm?id=41000000003"},
        {IntakeMode::Shop, sandbox_.shop("wangpu")},
        {IntakeMode::Shop, putong + "index.htm"},
        {IntakeMode::List, putong + "category-700001001.htm"},
        {IntakeMode::List, putong + "search.htm?search=y&scid=700001002&viewType=grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::string secure = "https://" + c.address.substr(7);
        const IntakeOutcome plain = run(c.address, c.mode);
        const IntakeOutcome outcome = run(secure, c.mode);
        ASSERT_FALSE(plain.rows.empty());

        const std::string host = c.address.substr(0, c.address.find('/', 7) + 1);
        std::vector<std::string> asHttp;
        for (const std::string& request : outcome.requests) {
            ASSERT_TRUE(request.starts_with("https://" + host.substr(7))) << request;
            asHttp.push_back("http://" + request.substr(8));
        }
        EXPECT_EQ(asHttp, plain.requests);

        std::vector<ItemListRow> expected = plain.rows;
        if (c.mode == IntakeMode::Item) {
            expected[0].address = secure;  // an item row keeps the address as typed
        }
        EXPECT_EQ(outcome.rows, expected);
    }
}

}  // namespace
}  // namespace quill
