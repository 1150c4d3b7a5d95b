/*
 * Downloads an item's main and property pictures from a local scripted server into a temporary
 * folder and checks the files, the record's picture list and the reported failures. The fixture
 * loads item XML whose addresses point at that server; each download adds entries to the list, and
 * an entry's first 32 characters are also the name of its .tbi file. Those names depend on the
 * clock, so a ticking one is installed for the fixture's lifetime. Failures are seen by pointing
 * the context at a list of the test's own.
 */
#include "engine/main_pictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>

#include "common/gbk_text.h"
#include "common/md5_text.h"
#include "engine/picture_file.h"
#include "support/item_context_fixture.h"
#include "support/scripted_http_server.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

// A clock that moves one millisecond every time it is read.
class TickingClock : public Clock {
  public:
    // The first reading gives millisecond 0, the next 1, and so on, starting over after 999. The
    // seconds never move.
    LocalTime now() const override {
        LocalTime t{2013, 6, 18, 9, 5, 7, 0};
        t.millisecond = ticks_++ % 1000;
        return t;
    }

  private:
    // Mutable because now() is const, yet has to advance the count.
    mutable int ticks_ = 0;
};

class MainPictures : public test::ItemContextFixture {
  protected:
    MainPictures()
        : pictures_([](const test::RecordedRequest& request) {
              // Each body names its own path, so a stored file shows which picture it came from.
              // /none.jpg answers 200 with an empty body: the transfer succeeds but brings no
              // picture.
              const std::string target = request.target();
              return test::httpAnswer(200, target == "/none.jpg" ? "" : "bytes of " + target);
          }) {
        pictureFolder_ = folder_.path();
        // The port is known only once the server runs, so the XML is put together here: three main
        // pictures, the middle one empty, and two property pictures.
        const std::string base = "http://127.0.0.1:" + std::to_string(pictures_.port());
        xml_.load("<item_get_response><item><item_imgs><item_img><url>" + base +
                  "/a.jpg</url></item_img><item_img><url>" + base +
                  "/none.jpg</url></item_img><item_img><url>" + base +
                  "/c.jpg</url></item_img></item_imgs><prop_imgs><prop_img><url>" + base +
                  "/p1.jpg</url><properties>1627207:28320</properties></prop_img><prop_img><url>" +
                  base +
                  "/p2.jpg</url><properties>1627207:28326</properties></prop_img>"
                  "</prop_imgs></item></item_get_response>");
        record_.title = "T";
        record_.itemId = "9";
    }

    // Splits the list after each "|;" and keeps the separator with its entry, so the tests can
    // match an entry's full form. Text after the last separator would be left out.
    std::vector<std::string> entries() const {
        std::vector<std::string> list;
        std::size_t start = 0;
        for (std::size_t end; (end = record_.pictureList.find("|;", start)) != std::string::npos;
             start = end + 2) {
            list.push_back(record_.pictureList.substr(start, end + 2 - start));
        }
        return list;
    }

    // The clock is declared before the scope that refers to it, and so outlives it when the
    // members are destroyed in reverse order.
    TickingClock ticking_;
    ScopedClock scopedTicking_{ticking_};
    test::TempFolder folder_;
    test::ScriptedHttpServer pictures_;
    ItemRecord record_;
    PictureNamer namer_;
};

TEST_F(MainPictures, ListsMainThenPropertyPicturesAndStoresEachAsTbi) {
    options_.update([](OptionsValues& v) { v.outputVersion = OutputVersion::Assistant4; });
    ItemFailures failures;
    ItemContext ctx = context();
    ctx.failures = &failures;
    // Main pictures go first, which puts them at entries 0 to 2 and the property pictures at 3 and
    // 4; the checks below rely on these positions.
    downloadMainPictures(ctx, record_, namer_);
    downloadPropertyPictures(ctx, record_, namer_);
    const auto list = entries();
    ASSERT_EQ(list.size(), 5u) << record_.pictureList;
    // In the Assistant4 form a main entry is name:0:index and a property entry is name:1:0
    // followed by its property pair.
    const std::regex main("([0-9a-f]{32}):0:([0-2]):\\|;");
    const std::regex property("([0-9a-f]{32}):1:0:1627207:2832[06]\\|;");
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(list[i], m, i < 3 ? main : property)) << list[i];
        if (i < 3) {
            EXPECT_EQ(m[2], std::to_string(i));
        }
        names.insert(m[1]);
        // Entry 1 is the empty picture: it keeps its place in the list but has no file.
        EXPECT_EQ(test::fileExists(pictureFolder_ + "/" + m[1].str() + ".tbi"), i != 1) << i;
    }
    EXPECT_EQ(names.size(), 5u) << "every picture has a name of its own";
    const std::string first = list[0].substr(0, 32);
    EXPECT_EQ(test::readFile(pictureFolder_ + "/" + first + ".tbi"), "bytes of /a.jpg");
    // An empty picture is no picture: no empty file, and the item cannot count as copied.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].cause, FailureCause::PictureEmpty);
    EXPECT_NE(failures[0].subject.find("/none.jpg"), std::string::npos);
    EXPECT_NE(logText().find("  正在下载 第：3/3  张 宝贝主图数据... \r\n"), std::string::npos);
    EXPECT_NE(logText().find("  下载完毕 第：2/3  个宝贝   销售属性图片数据！\r\n"),
              std::string::npos);
}

// One file, one version: the one on the settings page, saved or not, makes every entry.
TEST_F(MainPictures, TheShownVersionMakesEveryEntry) {
    options_.update([](OptionsValues& v) { v.outputVersion = OutputVersion::Assistant5; });
    downloadMainPictures(context(), record_, namer_);
    downloadPropertyPictures(context(), record_, namer_);
    const auto list = entries();
    ASSERT_EQ(list.size(), 5u);
    // Behind the 32-character name the Assistant5 form has 1 for a main picture and 2 for a
    // property picture, where Assistant4 has 0 and 1.
    EXPECT_EQ(list[0].substr(32), ":1:0:|;");
    EXPECT_EQ(list[3].substr(32, 5), ":2:0:");
}

// A picture's transfer is tried again while its fault may clear; what is still missing after
// that, or cannot be written, is a failure of the item and leaves no file.
TEST_F(MainPictures, PictureFaultsAreRetriedThenFailTheItem) {
    struct Case {
        const char* name;
        std::vector<int> statuses;  // of the answers in turn, the picture's bytes with 200
        bool folderMissing;
        std::optional<FailureCause> failure;
        int requests;
        int pages = 0;  // the first answers are a web page (a login page), status 200
    };
    // Two waits allow three requests at most. A 5xx status or a web page in place of the picture
    // uses them up, while a 404 or a file that cannot be written ends after one.
    const Case cases[] = {
        {"503 then the picture", {503, 200}, false, std::nullopt, 2},
        {"5xx three times", {503, 500, 502}, false, FailureCause::HttpStatus, 3},
        {"404 at once", {404}, false, FailureCause::HttpStatus, 1},
        {"file cannot be written", {200}, true, FailureCause::PictureUnwritable, 1},
        {"a login page, then the picture", {}, false, std::nullopt, 2, 1},
        {"a login page every time", {}, false, FailureCause::PictureIsPage, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> asked{0};
        test::ScriptedHttpServer server([&](const test::RecordedRequest&) {
            const int n = asked++;
            // Once the scripted statuses run out the answer is 200. With one page and no statuses,
            // request 0 gets the login page and request 1 the picture.
            const int status = n < static_cast<int>(c.statuses.size()) ? c.statuses[n] : 200;
            if (n < c.pages) {
                // A line break and a blank stand before the tag, so the page must be recognised
                // behind leading white space.
                return test::httpAnswer(200, "\r\n <html><body>please log in</body></html>");
            }
            return test::httpAnswer(status, status == 200 ? "picture" : "error page");
        });
        xml_.load("<item_get_response><item><item_imgs><item_img><url>" +
                  server.address("/only.jpg") +
                  "</url></item_img></item_imgs></item>"
                  "</item_get_response>");
        // The folder that was never made lets the transfer succeed and only the write fail.
        pictureFolder_ = c.folderMissing ? folder_.file("not-made") : folder_.path();
        ItemFailures failures;
        ItemContext ctx = context();
        ctx.failures = &failures;
        // Short waits keep the test quick; their number, not their length, sets how many retries
        // there are.
        ctx.retryWaits = {1ms, 1ms};
        downloadMainPictures(ctx, record_, namer_);
        EXPECT_EQ(asked.load(), c.requests);
        const std::string file = pictureFolder_ + "/" + record_.pictureList.substr(0, 32) + ".tbi";
        if (c.failure) {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].cause, *c.failure);
            EXPECT_FALSE(test::fileExists(file));
        } else {
            EXPECT_TRUE(failures.empty());
            EXPECT_EQ(test::readFile(file), "picture");
        }
    }
}

// /dev/full fails every write as a full disk does: the reason says the disk is full, and a
// picture that fails otherwise does not.
TEST_F(MainPictures, APictureThatMeetsAFullDiskSaysSo) {
    // Writing full.tbi ends up at the device through the link. The other name lies in a folder
    // that does not exist, so it fails for a reason other than space.
    std::filesystem::create_symlink("/dev/full", folder_.file("full.tbi"));
    const std::string bytes(1 << 16, 'p');  // more than the stream keeps before it writes
    for (const auto& [name, noRoom] :
         {std::pair{std::string("full.tbi"), true}, {std::string("none/x.tbi"), false}}) {
        ItemFailures failures;
        ItemContext ctx = context();
        ctx.failures = &failures;
        EXPECT_FALSE(writePictureFile(ctx, folder_.file(name), bytes)) << name;
        ASSERT_EQ(failures.size(), 1u) << name;
        // The disk-full note must be present in the first case and absent in the second, so one
        // comparison covers both.
        EXPECT_EQ(gbkToUtf8(failures[0].detail).ends_with("（磁盘已满）"), noRoom) << name;
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // the link went, not the device
}

TEST(PictureNamer, NamesHashTheMillisecondStampTitleAndIdAndNeverRepeat) {
    TickingClock clock;
    ScopedClock scoped(clock);
    PictureNamer namer;
    // The stamp of 2013-06-18 09:05:07.000 local time, counted from 1970-01-01 08:00:00.
    EXPECT_EQ(namer.next("T", "9"), md5Text("1371517507000T9"));
    // Title and id are the same in both calls, so the difference comes from the clock having moved
    // on.
    EXPECT_NE(namer.next("T", "9"), namer.next("T", "9"));
}

}  // namespace
}  // namespace quill
