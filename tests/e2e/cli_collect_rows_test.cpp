// quillmor-cli collect's rows: each item's own fields, its pictures and description files, in
// the 4.X and 5.X layouts.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "common/gbk_text.h"
#include "support/catalogue_items.h"
#include "support/cli_collect_fixture.h"
#include "support/sandbox_collection.h"

namespace quill {
namespace {

TEST_F(CliCollect, Version4RowsWithPicturesAndDescriptionFiles) {
    writeList();
    writeOptions("[DL_PIC]\r\ndownload=真\r\ntaobao_only=假\r\nfall=2\r\n[SAVE]\r\ntype=4\r\n");
    const auto result = collect();
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("下载完成！成功： 8 失败：0"), std::string::npos) << result.out;

    const auto records = csv();
    ASSERT_EQ(records.size(), 1u + 8u);
    const std::string pictureFolder = home_.file("out/items");
    const auto catalogue = test::catalogueItems(sandbox_);
    std::set<std::string> titles, ids;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i].size(), 46u) << i;
        if (i == 0) {
            continue;
        }
        const auto& row = records[i];
        titles.insert(gbkToUtf8(row[0]));
        // The row's fields are its own item's, not another's of the same run.
        ids.insert(row[test::kIdColumn]);
        ASSERT_TRUE(catalogue.contains(row[test::kIdColumn])) << row[test::kIdColumn];
        const auto& item = catalogue.at(row[test::kIdColumn]);
        EXPECT_EQ(row[1], item.cid) << row[test::kIdColumn];
        EXPECT_EQ(row[7], item.price) << row[test::kIdColumn];
        EXPECT_EQ(row[9], item.num) << row[test::kIdColumn];
        EXPECT_EQ(row[43], row[test::kIdColumn]);
        EXPECT_EQ(row[45], "http://" + sandbox_.mallItemHost() +
                               "/item.htm?id=" + row[test::kIdColumn] + "&");
        EXPECT_TRUE(row[37] == ";" || row[37].ends_with(";;")) << row[37];
        EXPECT_TRUE(row[41].ends_with(";;")) << row[41];
        // Every picture entry names a stored picture of a real format.
        static const std::regex entry("([0-9a-f]{32}):(0:[0-9]+:|1:0:[^|]*)\\|;");
        for (std::sregex_iterator it(row[35].begin(), row[35].end(), entry), end; it != end; ++it) {
            const std::string bytes = test::readFile(pictureFolder + "/" + (*it)[1].str() + ".tbi");
            EXPECT_TRUE(bytes.starts_with("\xFF\xD8") || bytes.starts_with("\x89PNG") ||
                        bytes.starts_with("GIF8"))
                << (*it)[1];
        }
        // Description pictures point at files that exist.
        static const std::regex reference("file://([^\"]*?\\.(jpg|png|gif))");
        for (std::sregex_iterator it(row[24].begin(), row[24].end(), reference), end; it != end;
             ++it) {
            EXPECT_TRUE(test::fileExists(gbkToUtf8((*it)[1].str()))) << (*it)[1];
        }
        EXPECT_EQ(row[24].find("\r\n"), std::string::npos);
        EXPECT_EQ(row[24].find(','), std::string::npos) << "commas become full-width";
    }
    // The title cleaning, seen from outside: "&amp;amp;" is one space, "&apos;" a quote, and
    // the marks the importer cannot take are spaces.
    bool sawApostrophe = false;
    for (const std::string& title : titles) {
        EXPECT_EQ(title.find_first_of("*|<>.?"), std::string::npos) << title;
        EXPECT_EQ(title.find("amp;"), std::string::npos) << title;
        sawApostrophe |= title.find('\'') != std::string::npos;
    }
    EXPECT_TRUE(sawApostrophe);
    EXPECT_EQ(ids.size(), 8u) << "an item has two rows";
    EXPECT_NE(result.out.find("描述图片 字节集为0 已经删除"), std::string::npos)
        << "the empty picture is deleted by the failure mode";
}

TEST_F(CliCollect, Version5HasThreeHeaderLinesAnd44Columns) {
    writeList(1, 3);
    const auto result = collect();
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const auto records = csv();
    ASSERT_EQ(records.size(), 3u + 3u);
    for (const auto& record : records) {
        EXPECT_EQ(record.size(), 44u);
    }
    EXPECT_EQ(records[1][0], "title");
}

}  // namespace
}  // namespace quill
