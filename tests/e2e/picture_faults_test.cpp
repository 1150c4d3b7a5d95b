// Collection runs against picture servers in trouble: answers that never come, connections
// cut half-way, empty answers and 404s. Every item still ends with its row; a picture that
// failed is listed with an empty file, never a partial one or an error page; a description
// picture that failed is handled by the failure mode and never referenced.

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

TEST_F(PictureFaults, ItemsEndWithTheirRowsAndNoBrokenPictureIsReferenced) {
    struct Case {
        const char* name;
        std::string faults;
        PictureFailureMode mode;
        bool everyPicture;  // the fault hits every picture, not only those matched
    };
    const Case cases[] = {
        {"answers that never come", "picture_fault=stall&stall_seconds=2",
         PictureFailureMode::Delete, true},
        {"connections cut half-way", "picture_fault=reset", PictureFailureMode::RetryThenDelete,
         true},
        {"empty answers", "picture_fault=empty", PictureFailureMode::Keep, true},
        {"404 pages", "picture_fault=404", PictureFailureMode::Delete, true},
        {"404 pages, mode unset", "picture_fault=404", PictureFailureMode::Unset, true},
        {"description pictures cut half-way", "picture_fault=reset&picture_match=imgextra",
         PictureFailureMode::Delete, false},
        {"main pictures stalled", "picture_fault=stall&stall_seconds=2&picture_match=uploaded",
         PictureFailureMode::RetryThenDelete, false},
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
        EXPECT_EQ(run.linesContaining("下载完成！成功： 8 失败：0\r\n"), 1);

        // Every item keeps its row, and its picture list names every picture as before.
        const auto rows = run.comparableRows();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(kItems));
        for (const auto& [id, row] : rows) {
            const test::CsvRecord& healthy = healthyRows_.at(id);
            ASSERT_EQ(row.size(), healthy.size());
            for (std::size_t col = 0; col < row.size(); ++col) {
                if (col != test::kDescriptionColumn) {
                    EXPECT_EQ(row[col], healthy[col]) << id << " column " << col;
                }
            }
        }

        // A listed picture has a file: empty when its download failed, else the whole picture.
        const std::string folder = run.target().pictureFolder;
        static const std::regex entry("([0-9a-f]{32}):");
        int empty = 0;
        int whole = 0;
        for (const test::CsvRecord& row : run.csvRows()) {
            const std::string& list = row[test::kPictureColumn];
            for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
                const std::string file = folder + "/" + (*it)[1].str() + ".tbi";
                ASSERT_TRUE(test::fileExists(file)) << file;
                const std::string bytes = test::readFile(file);
                EXPECT_TRUE(bytes.empty() || test::isWholePicture(bytes)) << file;
                (bytes.empty() ? empty : whole) += 1;
            }
        }
        EXPECT_GT(empty, 0);
        if (c.everyPicture) {
            EXPECT_EQ(whole, 0);
        } else {
            EXPECT_GT(whole, 0);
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
        if (!c.everyPicture) {
            continue;
        }
        // Every description picture failed: the failure mode decides what is left.
        EXPECT_EQ(references, 0);
        const int failed = pictureLines(run);
        EXPECT_GT(failed, 0);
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
                EXPECT_EQ(deleted, failed);
                EXPECT_EQ(retried, 0);
                EXPECT_EQ(webAddresses, 0);
                break;
            case PictureFailureMode::RetryThenDelete:
                EXPECT_EQ(deleted, 0);
                EXPECT_EQ(retried, failed);
                // Only the background pass says that the retry failed.
                EXPECT_GE(retryFailed, 1);
                EXPECT_LT(retryFailed, retried);
                EXPECT_EQ(webAddresses, 0);
                break;
            case PictureFailureMode::Keep:
            case PictureFailureMode::Unset:
                EXPECT_EQ(deleted + retried + retryFailed, 0);
                EXPECT_GT(webAddresses, 0);
                break;
        }
    }
}

}  // namespace
}  // namespace quill
