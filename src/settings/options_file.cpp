#include "settings/options_file.h"

#include "common/gbk_literal.h"
#include "settings/ini_file.h"
#include "settings/options_text.h"

namespace quill {

std::string optionsFilePath(const std::string& programFolder) {
    return programFolder + "/options/options.ini";
}

void loadOptions(Options& options, const std::string& iniPath) {
    loadOptionsFromText(options, IniFile(iniPath).content().value_or(""));
}

UserMessage saveOptions(Options& options, const std::string& iniPath) {
    const IniFile ini(iniPath);
    const OptionsSave save = saveOptionsToText(options, ini.content().value_or(""));
    // One rename for all the entries: a crash leaves the old file or the new one.
    const bool written = ini.replaceContent(save.content);
    if (!save.complete) {
        return {"请设置图片下载失败处理方式"_gbk, "信息："_gbk};
    }
    if (!written) {
        return {"配置保存失败，无法写入文件："_gbk + iniPath, "提示"_gbk};
    }
    return {"已经保存！"_gbk, "提示"_gbk};
}

}  // namespace quill
