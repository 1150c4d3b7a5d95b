/*
 * Maps problem codes, notices and kinds of targets that could not be opened to the GBK text and
 * caption the user sees. For a problem, detail is joined to the sentence, and its meaning depends
 * on the code: a path, what was typed into a box, a cause, or two values packed into one string.
 * The functions about missing credentials and a failing connection start from the same table or
 * from serverCredentialCause and add a cause, the source or buttons. Limits and time-outs
 * mentioned in the sentences are plain words, not read from the code that applies them.
 */
#include "texts/user_texts.h"

#include "common/gbk_literal.h"
#include "common/trim.h"
#include "texts/credential_cause.h"

namespace quill {
namespace {

// A box left empty (or holding only spaces) is named as such, not shown as "（现在是：）".
std::string typedText(const std::string& detail) {
    // Only the test trims. Other input is shown as typed, so " 12a " keeps its spaces and a stray
    // one can be noticed.
    if (trimSpaces(detail).empty()) {
        return "（现在是空的）"_gbk;
    }
    return "（现在是："_gbk + detail + "）"_gbk;
}

// Why the journal at the output path is not continued.
std::string journalRefused(const std::string& cause, const std::string& journal) {
    // The cause stands between "但" and "，不能继续", so it must be a clause without a full stop. The
    // journal goes on a line of its own.
    return "这个CSV文件有一份未完成的采集记录，但"_gbk + cause + "，不能继续：\r\n"_gbk + journal;
}

}  // namespace

// Has no default case, so a compiler that checks switches over enums can point out a code without
// a text. Codes whose sentence has no place for detail ignore it, and whatever the caller put
// there is lost.
UserText userText(const Problem& problem) {
    const std::string& detail = problem.detail;
    switch (problem.code) {
        case ProblemCode::CsvPathMissing:
            return {"请检查保存的文件名是否正确！"_gbk, "提示"_gbk};
        case ProblemCode::PictureFolderUnmakeable:
            return {"无法创建图片文件夹，请检查保存路径：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::CsvPathIsFolder:
            return {"保存路径是一个文件夹，请输入CSV文件名：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::CsvWriteFailed:
            return {"CSV文件写入失败，请检查保存路径及文件是否被占用：\r\n"_gbk + detail,
                    "提示"_gbk};
        case ProblemCode::DiskFull:
            return {"磁盘已满，无法写入：\r\n"_gbk + detail +
                        "\r\n请删除一些文件，腾出磁盘空间后再试。"_gbk,
                    "提示"_gbk};
        case ProblemCode::OutputNameInvalid:
            return {"请检查文件名是否正确！"_gbk, "提示"_gbk};
        case ProblemCode::FailureModeUnset:
            return {"请设置图片下载失败处理方式"_gbk, "信息："_gbk};
        case ProblemCode::OptionsUnwritable:
            return {"配置保存失败，无法写入文件："_gbk + detail, "提示"_gbk};
        case ProblemCode::ListExportFailed:
            return {"宝贝列表导出失败，无法写入文件："_gbk + detail, "信息："_gbk};
        case ProblemCode::ListUnreadable:
            return {"无法读取宝贝列表文件："_gbk + detail, "温馨提示："_gbk};
        case ProblemCode::ListHasNoItems:
            return {"宝贝列表中没有宝贝："_gbk + detail, "温馨提示："_gbk};
        case ProblemCode::SpreadsheetUnwritable:
            return {"无法写入表格文件，请检查它是否被其他程序打开：\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::AddressNotOpenable:
            return {"只能打开以 http:// 或 https:// 开头的宝贝地址：\n"_gbk + detail, "提示"_gbk};
        // Only the bare sentence, without detail; noCredentialsText starts from it and appends the
        // cause and the source.
        case ProblemCode::NoCredentials:
            return {"预定信息 加载失败，请重新启动--"_gbk, "提示"_gbk};
        case ProblemCode::StoppedWithoutCsv:
            return {"已停止：CSV 文件没有写出。"_gbk, "提示"_gbk};
        // The sentence promises that an existing file is unchanged, so this code fits only where
        // nothing has been written to the CSV.
        case ProblemCode::NothingCopied:
            return {"没有采集成功的宝贝，CSV文件没有写入（原有的文件保持不变）：\r\n"_gbk + detail,
                    "提示"_gbk};
        case ProblemCode::PathNotRegularFile:
            return {"这个路径不是普通文件，不能写入：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::OutputInUse:
            return {"另一个采集正在写入这个CSV文件，请等它结束或换一个文件名：\r\n"_gbk + detail,
                    "提示"_gbk};
        // The causes in this case and the next three are worded as in otherRunCause in
        // journal_texts.cpp; the command line and the dialogs differ if only one side is changed.
        case ProblemCode::JournalOfOtherRun:
            return {
                journalRefused("它的宝贝都不在现在的宝贝列表中（属于另一个宝贝列表）"_gbk, detail),
                "提示"_gbk};
        case ProblemCode::JournalOfOtherVersion:
            return {journalRefused("它是另一种数据格式（淘宝助理4.X/5.X）的"_gbk, detail),
                    "提示"_gbk};
        case ProblemCode::JournalOfOtherPlace:
            return {journalRefused("它的宝贝引用的图片位置和现在的“图片位置”不同"_gbk, detail),
                    "提示"_gbk};
        case ProblemCode::JournalUnknownForm:
            return {journalRefused("它是本程序不认识的格式（较早的版本写的）"_gbk, detail),
                    "提示"_gbk};
        // Says only that settings differ. Which ones, with old and new values, comes from
        // settingChangesText through journalAdvice or journalQuestion.
        case ProblemCode::JournalSettingsChanged:
            return {
                journalRefused("现在的设置和采集时不同，继续会让CSV文件里的宝贝不一致"_gbk, detail),
                "提示"_gbk};
        case ProblemCode::JournalSettingsUnknown:
            return {journalRefused("它是较早的版本写的，没有记下采集时的设置"_gbk, detail),
                    "提示"_gbk};
        case ProblemCode::JournalUnwritable:
            return {"无法写入采集记录文件，请检查保存路径：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::JournalPathForeign:
            return {
                "采集记录的位置上有一个不是采集记录的文件，它不会被改动或删除。"
                "请把它移走或改名，或者换一个CSV文件名：\r\n"_gbk +
                    detail,
                "提示"_gbk};
        case ProblemCode::JournalNameRefused:
            return {
                "以 .journal 结尾的名字留给采集记录（CSV文件名加 .journal），"
                "CSV文件和宝贝列表文件不能用，请换一个名字：\r\n"_gbk +
                    detail,
                "提示"_gbk};
        case ProblemCode::ListInUse:
            return {"另一个程序正在写入这个宝贝列表文件，请稍后再试：\r\n"_gbk + detail,
                    "提示"_gbk};
        case ProblemCode::OutputIsList:
            return {"CSV文件不能和宝贝列表文件是同一个文件：\r\n"_gbk + detail, "提示"_gbk};
        // The message is GBK itself and so cannot show the character at fault either; that is why
        // it explains the question mark.
        case ProblemCode::PathNotGbk:
            return {"路径中有无法用GBK编码保存的字符（显示为?），请换一个名字：\r\n"_gbk + detail,
                    "提示"_gbk};
        case ProblemCode::SyncJournalUnwritable:
            return {"无法写入同步记录文件，请检查保存路径：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::SyncReportUnwritable:
            return {"同步报告无法写入（CSV文件已经更新）：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::FailedListUnwritable:
            return {
                "失败宝贝列表写入失败，无法写入文件（失败的宝贝已列在记录中）：\r\n"_gbk + detail,
                "提示"_gbk};
        // Both limits are excluded by the wording: 0 and 1000000 are themselves not valid. This
        // sentence must be kept in step with the check that raises the code.
        case ProblemCode::PricePercentInvalid:
            return {"“价格调整”的百分比必须是大于0、小于1000000的数字"_gbk + typedText(detail),
                    "提示"_gbk};
        // Unlike the percentage, an empty box is valid here and stands for 2, as it stands for 0
        // in the amount below.
        case ProblemCode::PriceDecimalsInvalid:
            return {"“保留小数位”必须是整数（0、1或2，空着为2）"_gbk + typedText(detail),
                    "提示"_gbk};
        case ProblemCode::PriceAmountInvalid:
            return {"“价格调整”加的金额必须是大于-100000000、小于100000000的数字（空着为0）"_gbk +
                        typedText(detail),
                    "提示"_gbk};
        case ProblemCode::StockValueInvalid:
            return {"“库存统一为”的数量必须是不小于0的整数，最多9位"_gbk + typedText(detail),
                    "提示"_gbk};
        // The backslashes are doubled for C++, so the four before the computer name appear as two,
        // the usual start of a network path.
        case ProblemCode::WindowsFolderInvalid:
            return {
                "“Windows文件夹”必须是带盘符的完整路径（如 D:\\淘宝\\）或网络路径（如 "
                "\\\\电脑名\\共享\\），且不含 < > : \" | ? * 等字符"_gbk +
                    typedText(detail),
                "提示"_gbk};
        case ProblemCode::PackageSourceMissing:
            return {"没有找到要打包的CSV文件，请先采集：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::PackageInUse:
            return {"这个CSV文件正在打包，请等这次打包结束：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::PackageUnwritable:
            return {"打包失败，无法写入压缩文件：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::PackageNameRefused:
            return {
                "打包失败，这些文件的名字在Windows上无法解压（或不是UTF-8），请改名后再打包：\r\n"_gbk +
                    detail,
                "提示"_gbk};
        case ProblemCode::OutputUnlockable:
            return {"无法在CSV文件旁建立锁文件，请检查保存路径是否可写：\r\n"_gbk + detail,
                    "提示"_gbk};
        case ProblemCode::ListHeldByRun:
            return {"正在采集列表中的宝贝：删除、清空和导入要等采集结束或停止后再做"_gbk,
                    "提示"_gbk};
        // This and the next two codes state as plain text what csvHasRowsQuestion and
        // csvOtherVersionQuestion ask with buttons. A UserText has no buttons, so the choices have
        // to be named in the sentence.
        case ProblemCode::CsvHasRows:
            return {"这个CSV文件里已经有宝贝，要追加到这个文件还是替换它？\r\n"_gbk + detail,
                    "提示"_gbk};
        case ProblemCode::CsvVersionDiffers:
            return {
                "这个CSV文件是另一种淘宝助理格式（4.X/5.X），不能追加，只能替换或换一个文件名：\r\n"_gbk +
                    detail,
                "提示"_gbk};
        case ProblemCode::CsvNotAssistant:
            return {"这个文件不是淘宝助理的CSV文件，不能追加，只能替换或换一个文件名：\r\n"_gbk +
                        detail,
                    "提示"_gbk};
        case ProblemCode::CsvLastRowUnfinished: {
            // detail packs the row number, a space and the path: "12 /home/a b.csv" gives row "12"
            // and path "/home/a b.csv", since only the first space divides. Without a space, find
            // returns npos, npos + 1 wraps to 0, and the whole detail appears in both places;
            // nothing throws.
            const std::size_t space = detail.find(' ');
            return {"这个CSV文件的最后一行（表头后第 "_gbk + detail.substr(0, space) +
                        " 行）没有写完（引号没有结束），追加的宝贝会并进这一行，不能追加。"
                        "请修正或删除这一行，或者替换这个文件、换一个文件名：\r\n"_gbk +
                        detail.substr(space + 1),
                    "提示"_gbk};
        }
        case ProblemCode::CsvPicturePlaceDiffers: {
            // detail holds two picture places divided by a line feed, the file's first and this
            // run's second: "D:/old\nD:/new" shows D:/old for the file and D:/new for the run. The
            // test for npos is needed because npos + 1 is 0, which would repeat the first place as
            // the second.
            const std::size_t end = detail.find('\n');
            return {
                "这个CSV文件里的宝贝引用的图片位置和这次采集的不同，追加后有的宝贝会找不到描述图片"
                "，"
                "不能追加。请换一个文件名，或替换这个文件：\r\n文件里的宝贝："_gbk +
                    detail.substr(0, end) + "\r\n这次采集："_gbk +
                    (end == std::string::npos ? std::string() : detail.substr(end + 1)),
                "提示"_gbk};
        }
        case ProblemCode::ProxyUnreachable:
            return {"代理服务器无法连接："_gbk + detail +
                        "\r\n请检查“网络代理”的设置，或确认代理服务器已经打开"_gbk,
                    "提示"_gbk};
        // Goes through typedText, so an address box left empty is reported as empty and not as a
        // malformed address with nothing after the colon.
        case ProblemCode::ProxyAddressInvalid:
            return {
                "代理服务器地址不对，应该像 http://主机:端口、socks5://主机:端口 或 "
                "socks5h://主机:端口，用户名和密码填在下面的框里"_gbk +
                    typedText(detail),
                "提示"_gbk};
        case ProblemCode::SyncCsvNotOurs:
            return {
                "这个文件不是淘宝助理的CSV文件（表头里没有“数字ID”、价格、数量或销售属性组合），不能同步：\r\n"_gbk +
                    detail,
                "提示"_gbk};
        case ProblemCode::SyncCsvUnreadable:
            return {"CSV文件不存在或无法读取，不能同步：\r\n"_gbk + detail, "提示"_gbk};
        case ProblemCode::CallLimitSpent:
            return {
                "淘宝接口调用次数可能已用完：所有App参数都被限制调用，很久没有一次成功的调用。"
                "采集已停止，已采集的宝贝保存在采集记录中，稍后（通常是第二天）再点开始采集即可继续：\r\n"_gbk +
                    detail,
                "提示"_gbk};
        // Here detail is the shared network cause, not a path. connectionFailingQuestion reuses
        // this text for its dialog, so a change here shows there as well.
        case ProblemCode::ConnectionFailing:
            return {
                "开头的宝贝都因同一个网络原因失败，后面的宝贝也会这样失败，采集已停止：\r\n"_gbk +
                    detail +
                    "\r\n请检查“下载配置”里的“网络代理”和网络连接，改好后再开始采集，"
                    "已采集的宝贝保存在采集记录中，会接着采集"_gbk,
                "提示"_gbk};
        case ProblemCode::WalkInProgress:
            return {"店铺或分类的宝贝还在添加到列表中，请等添加完成后再开始采集"_gbk, "提示"_gbk};
    }
    // Reached only by a code without a case above; the user would then see an empty text under an
    // empty caption.
    return {};
}

// Notices carry no detail, so their texts are fixed. An empty caption marks those worded to be
// shown in place, such as the line above a bundled page, not in a titled dialog.
UserText userText(Notice notice) {
    switch (notice) {
        case Notice::OptionsSaved:
            return {"已经保存！"_gbk, "提示"_gbk};
        case Notice::ListExported:
            return {"宝贝列表已经成功导出！"_gbk, "信息："_gbk};
        case Notice::VendorPageUnavailable:
            return {"服务器上的这一页暂时打不开，下面是程序自带的内容。"_gbk, {}};
        case Notice::RowsWaitForNextRun:
            return {"  正在采集：现在添加到列表的宝贝不在这次采集中，下次开始采集时才采集"_gbk, {}};
        // Tells the user to add the same address again, which is good advice only as long as
        // adding skips the items already listed.
        case Notice::ListMayBeShort:
            return {
                "有页面读取失败（原因见日志），列表可能少了一些宝贝。\r\n"
                "过一会儿再添加一次同一个地址：只会补上缺少的宝贝，已在列表中的不会重复添加。"_gbk,
                "提示"_gbk};
        case Notice::HiddenInTray:
            return {
                "程序还在运行，窗口收到了通知区域：单击图标打开窗口，"
                "右键图标选“退出程序”结束程序。"_gbk,
                {}};
    }
    return {};
}

// The dialog's counterpart of noCredentialsLine, with the same order of preference: what the
// transfer tells, then whether anything was read, then what was in it. The source counts as a
// server when it starts with "http", otherwise as a file.
UserText noCredentialsText(const std::string& source, bool nothingRead, int incompleteKeys,
                           const std::optional<TransferOutcome>& transfer) {
    const bool server = source.starts_with("http");
    std::string cause;
    // Skipped when incomplete keys were counted: a list did come then, and the number of unusable
    // keys says more than the transfer.
    const std::string told =
        transfer && incompleteKeys == 0 ? serverCredentialCause(*transfer, nothingRead) : "";
    // Each cause ends with a colon because the source follows on the next line.
    if (!told.empty()) {
        cause = told + "："_gbk;
    } else if (nothingRead) {
        cause = server ? "无法连接预定信息服务器，或它30秒内没有答复完："_gbk
                       : "没有找到App参数文件，或文件是空的："_gbk;
    } else if (incompleteKeys > 0) {
        // With incompleteKeys 2 the user reads that 2 groups of parameters lack appkey or
        // appsecret, which sends them to the list's content and not to the network.
        cause = "其中的 "_gbk + std::to_string(incompleteKeys) +
                " 组App参数都缺少appkey或appsecret，没有可用的："_gbk;
    } else {
        cause = server ? "服务器的答复不是App参数列表："_gbk : "文件里不是App参数列表："_gbk;
    }
    // For a missing keys.txt with no transfer, the caption stays that of NoCredentials and the
    // text gains "原因：没有找到App参数文件，或文件是空的：" and then "keys.txt", on lines of their own.
    UserText text = userText(Problem{ProblemCode::NoCredentials, {}});
    text.text += "\r\n原因："_gbk + cause + "\r\n"_gbk + source;
    return text;
}

UserQuestion directStartQuestion(const std::string& source, const std::string& proxy,
                                 const std::optional<TransferOutcome>& transfer) {
    // Passes nothingRead as true, so this question suits only the case where no list came. An
    // answer with a good status is therefore described as empty, never as the proxy's own page.
    const std::string told = transfer ? serverCredentialCause(*transfer, true) : std::string();
    // Both forms end with a colon and a line break, ready for the source. The second, listing the
    // likely reasons, serves when there is no transfer or it explains nothing.
    const std::string cause = !told.empty() ? "（"_gbk + told + "）：\r\n"_gbk
                                            : "（代理服务器可能没有运行，或要求登录、密码不对），"
                                              "或30秒内没有读完：\r\n"_gbk;
    // Not the failure's "请重新启动": the seller can go on from here.
    return {"经代理服务器 "_gbk + proxy + " 无法读取预定信息"_gbk + cause + source +
                "\r\n\r\n不使用代理服务器再试一次吗？“网络代理”将改为“不使用”，"
                "填好的代理地址保留，以后可以在“下载配置”里再选“手动”。"_gbk,
            "提示"_gbk,
            {"不使用代理再试"_gbk, "退出"_gbk}};
}

// Takes text and caption from the ConnectionFailing problem and adds the buttons. The first one
// opens the download settings, where the text tells the user to check the proxy.
UserQuestion connectionFailingQuestion(const std::string& cause) {
    UserText text = userText(Problem{ProblemCode::ConnectionFailing, cause});
    return {std::move(text.text), std::move(text.caption), {"打开下载配置"_gbk, "关闭"_gbk}};
}

// Every text ends with the address or path on its own line, so the user can copy it and open it by
// hand.
UserText notOpenedText(OpenTarget target, const std::string& where) {
    switch (target) {
        case OpenTarget::WebPage:
            return {
                "没有找到可以打开网页的浏览器。请安装一个浏览器并设为默认浏览器，"
                "或把这个地址复制到浏览器里打开：\r\n"_gbk +
                    where,
                "提示"_gbk};
        // Differs from WebPage in that the bundled help is announced as shown below, so the caller
        // has to show it along with this text.
        case OpenTarget::Instructions:
            return {
                "没有找到可以打开网页的浏览器，下面显示程序自带的使用帮助。"
                "服务器上的使用说明可以复制到浏览器里打开：\r\n"_gbk +
                    where,
                "提示"_gbk};
        case OpenTarget::Spreadsheet:
            return {
                "宝贝列表已存为表格文件，但没有找到可以打开它的表格程序。"
                "请安装 WPS表格、LibreOffice Calc 或 Excel，再用它打开这个文件：\r\n"_gbk +
                    where,
                "提示"_gbk};
        case OpenTarget::Folder:
            return {
                "没有找到可以打开文件夹的程序，请在文件管理器里打开这个文件夹：\r\n"_gbk + where,
                "提示"_gbk};
        case OpenTarget::SyncReport:
            return {
                "同步报告已写好，但没有找到可以打开它的表格程序。"
                "请安装 WPS表格、LibreOffice Calc 或 Excel，再用它打开这个文件：\r\n"_gbk +
                    where,
                "提示"_gbk};
    }
    return {};
}

}  // namespace quill
