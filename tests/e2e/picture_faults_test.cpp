// Collection runs against picture servers in trouble: answers that never come, connections
// cut half-way, empty answers, 404s and 503s that clear. A main or property picture that
// cannot be had fails its item with a reason line naming it, and no row refers to a missing,
// empty or partial file; a description picture that failed is handled by the failure mode
// and never referenced; a fault that clears by the next try costs nothing.

#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "common/gbk_text.h"
#include "support/healthy_run_suite.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "web/web_limits.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

class PictureFaults : public test::HealthyRunSuite {};

// Lines of one kind: a description picture being fetched ("描述图片 i/m" at the end), or one
// of the failure lines.
int pictureLines(const test::SandboxCollection& run) {
    static const std::regex picture("描述图片 [0-9]+/[0-9]+\r\n$");
    int n = 0;
    for (const std::string& line : run.utf8Lines()) {
        n += std::regex_search(line, picture) && line.find("字节集为0") == std::string::npos;
    }
    return n;
}

TEST_F(PictureFaults, ItemsWithoutTheirPicturesFailAndNoBrokenPictureIsReferenced) {
    enum class Hit { Every, Some, None };  // which items with pictures fail
    struct Case {
        const char* name;
        std::string faults;
        PictureFailureMode mode;
        Hit hit;
    };
    const Case cases[] = {
        {"answers that never come", "picture_fault=stall&stall_seconds=2",
         PictureFailureMode::Delete, Hit::Every},
        {"connections cut half-way", "picture_fault=reset", PictureFailureMode::RetryThenDelete,
         Hit::Every},
        {"empty answers", "picture_fault=empty", PictureFailureMode::Keep, Hit::Every},
        {"404 pages", "picture_fault=404", PictureFailureMode::Delete, Hit::Every},
        {"404 pages, mode unset", "picture_fault=404", PictureFailureMode::Unset, Hit::Every},
        {"a login page in every picture's place", "picture_fault=html", PictureFailureMode::Delete,
         Hit::Every},
        {"pictures under imgextra cut half-way", "picture_fault=reset&picture_match=imgextra",
         PictureFailureMode::Delete, Hit::Some},
        {"main pictures stalled", "picture_fault=stall&stall_seconds=2&picture_match=uploaded",
         PictureFailureMode::RetryThenDelete, Hit::Some},
        {"a 503 before every picture", "picture_fault=503once", PictureFailureMode::Delete,
         Hit::None},
    };
    WebLimits limits;
    limits.urlReadTimeout = 400ms;
    ScopedWebLimits shortReads(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sandbox_->setFaults("reset=1&" + c.faults));
        test::SandboxCollection run(*sandbox_);
        run.options().update([&](OptionsValues& v) { v.pictureFailureMode = c.mode; });
        run.addCatalogueItems(1, kItems);
        ASSERT_TRUE(run.runToEnd());

        // An item keeps its healthy row or fails with a reason line naming a picture; items
        // without pictures never fail.
        const auto rows = run.comparableRows();
        int failed = 0;
        for (int k = 1; k <= kItems; ++k) {
            const std::string id = test::catalogueId(k);
            const test::CsvRecord& healthy = healthyRows_.at(id);
            const bool hasPictures = !healthy[test::kPictureColumn].empty();
            const int reasons = run.linesContaining("  失败原因：第：" + std::to_string(k) + "/" +
                                                    std::to_string(kItems) + " 个宝贝 图片 ");
            if (rows.count(id) == 0) {
                ++failed;
                EXPECT_GE(reasons, 1) << id << " failed without a reason";
                EXPECT_TRUE(hasPictures) << id;
                continue;
            }
            EXPECT_EQ(reasons, 0) << id;
            EXPECT_TRUE(c.hit != Hit::Every || !hasPictures) << id << " kept a broken picture";
            const test::CsvRecord& row = rows.at(id);
            ASSERT_EQ(row.size(), healthy.size());
            for (std::size_t col = 0; col < row.size(); ++col) {
                if (col != test::kDescriptionColumn) {
                    EXPECT_EQ(row[col], healthy[col]) << id << " column " << col;
                }
            }
        }
        EXPECT_EQ(run.linesContaining("下载完成！成功： " + std::to_string(kItems - failed) +
                                      " 失败：" + std::to_string(failed) + "\r\n"),
                  1);
        if (c.hit == Hit::None) {
            EXPECT_EQ(failed, 0);
        } else {
            EXPECT_GT(failed, 0);
            EXPECT_LT(failed, kItems);
        }

        // A listed picture has its whole file.
        const std::string folder = run.target().pictureFolder;
        static const std::regex entry("([0-9a-f]{32}):");
        for (const test::CsvRecord& row : run.csvRows()) {
            const std::string& list = row[test::kPictureColumn];
            for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
                const std::string file = folder + "/" + (*it)[1].str() + ".tbi";
                EXPECT_TRUE(test::isWholePicture(test::readFile(file))) << file;
            }
        }

        // A description refers only to whole pictures that exist.
        static const std::regex reference("file://([^\"]*)\"");
        int references = 0;
        for (const test::CsvRecord& row : run.csvRows()) {
            const std::string& desc = row[test::kDescriptionColumn];
            for (std::sregex_iterator it(desc.begin(), desc.end(), reference), end; it != end;
                 ++it) {
                ++references;
                const std::string bytes = test::readFile(gbkToUtf8((*it)[1].str()));
                EXPECT_TRUE(test::isWholePicture(bytes)) << (*it)[1].str();
            }
        }
        if (c.hit != Hit::Every) {
            continue;
        }
        // Every description picture failed: the failure mode decides what is left.
        EXPECT_EQ(references, 0);
        const int failedPictures = pictureLines(run);
        EXPECT_GT(failedPictures, 0);
        const int deleted = run.linesContaining("字节集为0 已经删除");
        const int retried = run.linesContaining("字节集为0 正在重新下载");
        const int retryFailed = run.linesContaining("字节集为0 重新下载失败===已经删除图片");
        int webAddresses = 0;
        for (const test::CsvRecord& row : run.csvRows()) {
            webAddresses +=
                row[test::kDescriptionColumn].find("http://127.0.0.1") != std::string::npos;
        }
        switch (c.mode) {
            case PictureFailureMode::Delete:
                EXPECT_EQ(deleted, failedPictures);
                EXPECT_EQ(retried, 0);
                EXPECT_EQ(webAddresses, 0);
                break;
            case PictureFailureMode::RetryThenDelete:
                EXPECT_EQ(deleted, 0);
                EXPECT_EQ(retried, failedPictures);
                // Only the background pass says that the retry failed.
                EXPECT_GE(retryFailed, 1);
                EXPECT_LT(retryFailed, retried);
                EXPECT_EQ(webAddresses, 0);
                break;
            case PictureFailureMode::Keep:
            case PictureFailureMode::Unset:
                // The descriptions keep their web addresses, but no item with them kept its
                // row: its main pictures failed too.
                EXPECT_EQ(deleted + retried + retryFailed, 0);
                break;
        }
    }
}

}  // namespace
}  // namespace quill
