/*
 * Builds the texts of dialogs and notes around a run's start, its end, leaving the program and
 * editing the list, by joining fixed GBK sentences with the paths and counts passed in. A UserText
 * is a text with a caption, left empty for the exit notes; a UserQuestion adds the button labels,
 * whose order is what gives an answer its meaning. The functions keep no state and act on nothing:
 * the caller shows the result and carries out the choice.
 */
#include "texts/user_texts.h"

#include "common/gbk_literal.h"

// The questions and notes of a run's start, its end and the program's exit, and of the list.
namespace quill {
namespace {

std::string fileNameOf(const std::string& path) {
    // Searching by bytes is sound in GBK, where the second byte of a character is 0x40 or higher
    // and '/' is 0x2F. "/a/b.csv" gives "b.csv", a bare name comes back whole, and a path ending
    // in '/' gives an empty name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

UserText csvWritingExitNote(const std::string& csvPath) {
    return {"正在写入 CSV 文件 "_gbk + fileNameOf(csvPath) + "，退出会等它写完。"_gbk, {}};
}

UserText csvWaitExitNote(const std::string& csvPath) {
    return {"正在等待 CSV 文件 "_gbk + fileNameOf(csvPath) + " 写完，写完后程序退出……"_gbk, {}};
}

UserText runGoingExitNote(const std::string& csvPath, int done, int total) {
    const std::string name = fileNameOf(csvPath);
    return {"正在采集到 "_gbk + name + "（已完成 "_gbk + std::to_string(done) + "/" +
                std::to_string(total) +
                " 个宝贝）。退出会停止采集；已采集的宝贝保存在采集记录中，"
                "下次开始采集时可以继续。"_gbk,
            {}};
}

// With thisComputerOnly the picture locations inside the CSV point at folders of this computer, so
// unpacking elsewhere cannot help; the text therefore asks for a new run with another picture
// place, not just a new package.
UserText packageWrittenText(const std::string& path, bool thisComputerOnly) {
    if (thisComputerOnly) {
        return {"已经打包：\r\n"_gbk + path +
                    "\r\n注意：“图片位置”是“本机路径”或“Wine”，CSV文件里的图片位置指向这台电脑上的"
                    "文件夹，只有在这台电脑上导入淘宝助理时图片才能显示。"
                    "要在另一台电脑上导入，请在“下载配置”里把“图片位置”选为“Windows文件夹”，"
                    "填写那台电脑上解压到的文件夹，再采集一次并打包。"_gbk,
                "提示"_gbk};
    }
    return {"已经打包：\r\n"_gbk + path +
                "\r\n把它复制到装有淘宝助理的电脑上，解压到“图片位置”设定的文件夹里，"
                "再用“导入CSV”导入其中的CSV文件。"_gbk,
            "提示"_gbk};
}

UserText failedListText(int failures, const std::string& path, const std::string& command,
                        RetryProxy proxy, const std::string& optionsPath) {
    std::string text = std::to_string(failures) + " 个宝贝采集失败，已存入："_gbk + path +
                       "\r\n重试并追加到CSV文件："_gbk + command;
    // The command shown would reach the proxy without its password, so the note says where to put
    // it back. Values of proxy other than the two tested here add no note.
    if (proxy == RetryProxy::PasswordLeftOut) {
        text += "\r\n（代理服务器的密码没有写出：运行前在 --proxy 地址的用户名后面加回 :密码）"_gbk;
    } else if (proxy == RetryProxy::FromOptions) {
        text += "\r\n（代理服务器按 options.ini 的“网络代理”设置："_gbk + optionsPath + "）"_gbk;
    }
    return {text, "提示"_gbk};
}

// Appending is the first button either way, but the second depends on namedByProgram: a new file
// or replacing this one. The caller needs the same flag to read the answer.
UserQuestion csvHasRowsQuestion(const std::string& path, bool namedByProgram) {
    if (namedByProgram) {
        // A name the seller never chose is not replaced: a new run gets a file of its own.
        return {"这个CSV文件里已经有宝贝：\r\n"_gbk + path +
                    "\r\n追加：这次采集的宝贝加到文件里（文件里已有的同一个宝贝换成新的一行）；"
                    "存为新文件：这次采集存到一个新的CSV文件，这个文件保持不变。"_gbk,
                "提示"_gbk,
                {"追加到这个文件"_gbk, "存为新文件"_gbk, "取消"_gbk}};
    }
    return {"这个CSV文件里已经有宝贝：\r\n"_gbk + path +
                "\r\n追加：这次采集的宝贝加到文件里（文件里已有的同一个宝贝换成新的一行）；"
                "替换：文件里只留这次采集的宝贝。"_gbk,
            "提示"_gbk,
            {"追加到这个文件"_gbk, "替换"_gbk, "取消"_gbk}};
}

// Has only two answers, while resumeQuestion offers a restart and a cancel as well.
UserQuestion unfinishedRunQuestion(const std::string& csvPath, int done, int total) {
    const std::size_t slash = csvPath.rfind('/');
    const std::string name = slash == std::string::npos ? csvPath : csvPath.substr(slash + 1);
    return {"上次未完成的采集："_gbk + name + "（已完成 "_gbk + std::to_string(done) + "/" +
                std::to_string(total) + " 个宝贝），是否继续？"_gbk,
            "提示"_gbk,
            {"继续"_gbk, "不继续"_gbk}};
}

UserText unfinishedRunChosenText(const std::string& csvPath) {
    return {"  保存路径已改为上次未完成的采集："_gbk + csvPath +
                "。把同一批宝贝加入列表（导入原来的列表文件，或再添加同一个店铺）后点开始采集，"
                "已完成的宝贝不会重新下载"_gbk,
            "提示"_gbk};
}

// startQuestionText passes its versionKnown as assistantCsv. Both forms have the same buttons in
// the same order, so the answer can be read without the flag.
UserQuestion csvOtherVersionQuestion(const std::string& path, bool assistantCsv) {
    if (!assistantCsv) {
        return {"这个文件不是淘宝助理的CSV文件，采集会替换它的全部内容：\r\n"_gbk + path +
                    "\r\n替换它，还是换一个文件名？"_gbk,
                "提示"_gbk,
                {"替换"_gbk, "换一个文件名"_gbk, "取消"_gbk}};
    }
    return {"这个CSV文件里已经有宝贝，但它是另一种淘宝助理格式（4.X/5.X），不能追加：\r\n"_gbk +
                path + "\r\n替换它，还是换一个文件名？"_gbk,
            "提示"_gbk,
            {"替换"_gbk, "换一个文件名"_gbk, "取消"_gbk}};
}

UserQuestion resumeQuestion(int done, int total) {
    return {"上次采集未完成（已完成 "_gbk + std::to_string(done) + "/" + std::to_string(total) +
                " 个宝贝），是否继续？"_gbk,
            "提示"_gbk,
            {"继续"_gbk, "重新开始"_gbk, "取消"_gbk}};
}

UserQuestion clearListQuestion(std::size_t rows) {
    return {"列表里有 "_gbk + std::to_string(rows) +
                " 个宝贝，清空后全部从列表中删除。确定要清空吗？"_gbk,
            "提示"_gbk,
            {"清空"_gbk, "取消"_gbk}};
}

// Replacing comes first and adding second; swapping the labels would swap what the caller does
// with the list.
UserQuestion importQuestion(std::size_t rows) {
    return {"列表里已经有 "_gbk + std::to_string(rows) +
                " 个宝贝。\r\n替换列表：列表里只留文件里的宝贝；"
                "添加到列表：文件里的宝贝加在列表后面（列表里已有的宝贝不重复添加）。"_gbk,
            "提示"_gbk,
            {"替换列表"_gbk, "添加到列表"_gbk, "取消"_gbk}};
}

// An unreadable file returns at once and its counts are ignored. Otherwise a count of zero adds no
// line: 2 skipped lines and 0 already listed give the success sentence and one line about the 2.
UserText listImportedText(bool readable, int skippedLines, std::size_t alreadyListed) {
    if (!readable) {
        return {"无法读取宝贝列表文件！"_gbk, "温馨提示："_gbk};
    }
    std::string text = "已经成功导入宝贝列表！"_gbk;
    if (skippedLines > 0) {
        text += "\r\n"_gbk + std::to_string(skippedLines) +
                " 行不是“名称||ID||价格||地址”格式，已跳过。"_gbk;
    }
    if (alreadyListed > 0) {
        text +=
            "\r\n已在列表中的 "_gbk + std::to_string(alreadyListed) + " 个宝贝没有重复添加。"_gbk;
    }
    return {text, "温馨提示："_gbk};
}

}  // namespace quill
