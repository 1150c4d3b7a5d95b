// The one table of the user's words: each code's text and caption, details where they go.

#include "texts/user_texts.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"

namespace quill {
namespace {

TEST(UserTexts, EveryCodeHasItsTextCaptionAndDetail) {
    struct Case {
        // The detail is a path, an address or the value as typed, depending on the code.
        Problem problem;
        const char* text;  // UTF-8
        const char* caption;
    };
    // The detail changes some texts. PricePercentInvalid with "abc" ends in that value, while two
    // spaces give the wording for an empty one, so blanks count as empty. For CsvLastRowUnfinished
    // the detail holds two things: "12 /h/my shop.csv" is split at its first space into row 12 and
    // a path that keeps its own space. NoCredentials carries a path that its text leaves out. Line
    // breaks are compared too: most texts put \r\n before the detail, but SpreadsheetUnwritable
    // and AddressNotOpenable use a bare \n.
    const Case cases[] = {
        {{ProblemCode::CsvPathMissing, ""}, "请检查保存的文件名是否正确！", "提示"},
        {{ProblemCode::PictureFolderUnmakeable, "/out/shop"},
         "无法创建图片文件夹，请检查保存路径：\r\n/out/shop",
         "提示"},
        {{ProblemCode::CsvWriteFailed, "/out/shop.csv"},
         "CSV文件写入失败，请检查保存路径及文件是否被占用：\r\n/out/shop.csv",
         "提示"},
        {{ProblemCode::SyncJournalUnwritable, "/out/shop.csv.sync"},
         "无法写入同步记录文件，请检查保存路径：\r\n/out/shop.csv.sync",
         "提示"},
        {{ProblemCode::SyncReportUnwritable, "/out/shop.sync.csv"},
         "同步报告无法写入（CSV文件已经更新）：\r\n/out/shop.sync.csv",
         "提示"},
        {{ProblemCode::OutputNameInvalid, ""}, "请检查文件名是否正确！", "提示"},
        {{ProblemCode::FailureModeUnset, ""}, "请设置图片下载失败处理方式", "信息："},
        {{ProblemCode::OptionsUnwritable, "/h/options/options.ini"},
         "配置保存失败，无法写入文件：/h/options/options.ini",
         "提示"},
        {{ProblemCode::ListExportFailed, "/h/list.txt"},
         "宝贝列表导出失败，无法写入文件：/h/list.txt",
         "信息："},
        {{ProblemCode::ListUnreadable, "/h/list.txt"},
         "无法读取宝贝列表文件：/h/list.txt",
         "温馨提示："},
        {{ProblemCode::ListHasNoItems, "/h/list.txt"},
         "宝贝列表中没有宝贝：/h/list.txt",
         "温馨提示："},
        {{ProblemCode::SpreadsheetUnwritable, "/h/temp.xlsx"},
         "无法写入表格文件，请检查它是否被其他程序打开：\n/h/temp.xlsx",
         "提示"},
        {{ProblemCode::AddressNotOpenable, "ftp://x"},
         "只能打开以 http:// 或 https:// 开头的宝贝地址：\nftp://x",
         "提示"},
        {{ProblemCode::NoCredentials, "/h/options/app2.xml"},
         "预定信息 加载失败，请重新启动--",
         "提示"},
        {{ProblemCode::StoppedWithoutCsv, ""}, "已停止：CSV 文件没有写出。", "提示"},
        {{ProblemCode::NothingCopied, "/h/shop.csv"},
         "没有采集成功的宝贝，CSV文件没有写入（原有的文件保持不变）：\r\n/h/shop.csv",
         "提示"},
        {{ProblemCode::PricePercentInvalid, "abc"},
         "“价格调整”的百分比必须是大于0、小于1000000的数字（现在是：abc）",
         "提示"},
        {{ProblemCode::PricePercentInvalid, "  "},
         "“价格调整”的百分比必须是大于0、小于1000000的数字（现在是空的）",
         "提示"},
        {{ProblemCode::PriceDecimalsInvalid, "1.5"},
         "“保留小数位”必须是整数（0、1或2，空着为2）（现在是：1.5）",
         "提示"},
        {{ProblemCode::PriceAmountInvalid, "5yuan"},
         "“价格调整”加的金额必须是大于-100000000、小于100000000的数字（空着为0）（现在是：5yuan）",
         "提示"},
        {{ProblemCode::StockValueInvalid, ""},
         "“库存统一为”的数量必须是不小于0的整数，最多9位（现在是空的）",
         "提示"},
        {{ProblemCode::CsvLastRowUnfinished, "12 /h/my shop.csv"},
         "这个CSV文件的最后一行（表头后第 12 行）没有写完（引号没有结束），追加的宝贝会并进这一行，"
         "不能追加。请修正或删除这一行，或者替换这个文件、换一个文件名：\r\n/h/my shop.csv",
         "提示"},
        {{ProblemCode::StockValueInvalid, "-1"},
         "“库存统一为”的数量必须是不小于0的整数，最多9位（现在是：-1）",
         "提示"},
    };
    for (const Case& c : cases) {
        const UserText shown = userText(c.problem);
        // userText answers in GBK while the table is UTF-8, so the result is converted before
        // comparing.
        EXPECT_EQ(gbkToUtf8(shown.text), c.text);
        EXPECT_EQ(gbkToUtf8(shown.caption), c.caption);
    }
    // Notices go through an overload of userText that takes no detail.
    EXPECT_EQ(gbkToUtf8(userText(Notice::OptionsSaved).text), "已经保存！");
    EXPECT_EQ(gbkToUtf8(userText(Notice::ListExported).caption), "信息：");
}

// The first argument says whether the list could be read, the second how many lines were passed
// over. With 0 the success text stands alone; with 2 a second line giving the count and the
// expected format follows after \r\n.
TEST(UserTexts, AnImportSaysHowManyLinesWereSkipped) {
    EXPECT_EQ(gbkToUtf8(listImportedText(true, 0).text), "已经成功导入宝贝列表！");
    EXPECT_EQ(gbkToUtf8(listImportedText(true, 2).text),
              "已经成功导入宝贝列表！\r\n2 行不是“名称||ID||价格||地址”格式，已跳过。");
    // A failed read has its own text without a path, unlike ListUnreadable, which names the file.
    EXPECT_EQ(gbkToUtf8(listImportedText(false, 0).text), "无法读取宝贝列表文件！");
    EXPECT_EQ(gbkToUtf8(listImportedText(false, 0).caption), "温馨提示：");
}

}  // namespace
}  // namespace quill
