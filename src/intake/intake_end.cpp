/*
 * Words the closing log lines from an intake's tally alone. Without a walk only the line on
 * duplicates can appear; a walk adds its summary, then any shortfall and a hint about failed
 * pages.
 */
#include "intake/intake_end.h"

#include "common/gbk_literal.h"

namespace quill {

std::vector<std::string> intakeEndLines(const IntakeEnd& end) {
    std::vector<std::string> lines;
    if (end.skipped > 0) {
        lines.push_back("  已在列表中的 "_gbk + std::to_string(end.skipped) +
                        " 个宝贝没有重复添加\r\n"_gbk);
    }
    if (!end.walked) {
        return lines;
    }
    lines.push_back((end.stopped ? "  读取已停止："_gbk : "  读取结束："_gbk) + "读取 "_gbk +
                    std::to_string(end.pagesRead) + "/" + std::to_string(end.pagesExpected) +
                    " 页，添加 "_gbk + std::to_string(end.added) + " 个宝贝，重复跳过 "_gbk +
                    std::to_string(end.skipped) + " 个，读取失败 "_gbk +
                    std::to_string(end.pagesFailed) + " 页\r\n"_gbk);
    // Signed, so that an announced count of -1 compares as less than found and gives no line. With
    // 120 announced, 100 added and 5 skipped, found is 105 and the line reports 15 fewer.
    const auto found = static_cast<std::int64_t>(end.added + end.skipped);
    if (!end.stopped && end.announced > found) {
        lines.push_back("  店铺显示共 "_gbk + std::to_string(end.announced) +
                        " 个商品，本次只找到 "_gbk + std::to_string(found) + " 个（少 "_gbk +
                        std::to_string(end.announced - found) + " 个）\r\n"_gbk);
    }
    if (end.pagesFailed > 0) {
        lines.push_back(
            "  有页面读取失败，列表可能不全：再次添加这个地址只会补上缺少的宝贝\r\n"_gbk);
    }
    return lines;
}

}  // namespace quill
