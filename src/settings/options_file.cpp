#include "settings/options_file.h"

#include "common/gbk_literal.h"
#include "settings/ini_file.h"

namespace quill {
namespace {

const std::string& flagText(bool on) {
    return on ? "真"_gbk : "假"_gbk;
}

}  // namespace

std::string optionsFilePath(const std::string& programFolder) {
    return programFolder + "/options/options.ini";
}

void loadOptions(Options& options, const std::string& iniPath) {
    const IniFile ini(iniPath);
    auto flag = [&](const char* section, const char* key) {
        return ini.read(section, key) == "真"_gbk;
    };
    const bool download = flag("DL_PIC", "download");
    const bool taobaoOnly = flag("DL_PIC", "taobao_only");
    const bool adjust = flag("PR_INFO", "p_type");
    const bool stock = flag("PR_INFO", "n_type");
    const std::string fall = ini.read("DL_PIC", "fall");
    const std::string price = ini.read("PR_INFO", "price");
    const std::string decimals = ini.read("PR_INFO", "price_num");
    const std::string number = ini.read("PR_INFO", "num");
    // The second pair's to-text lives under "to3" and the third's under "to2"; files
    // already written depend on it.
    const std::array<ReplacementPair, 3> pairs{{
        {ini.read("REPLACE", "1"), ini.read("REPLACE", "to1")},
        {ini.read("REPLACE", "2"), ini.read("REPLACE", "to3")},
        {ini.read("REPLACE", "3"), ini.read("REPLACE", "to2")},
    }};
    const int version = ini.read("SAVE", "type") == "4" ? 4 : 5;

    options.update([&](OptionsValues& v) {
        v.downloadDescriptionPictures = download;
        v.taobaoSpaceOnly = taobaoOnly;
        v.adjustPrice = adjust;
        v.overrideStock = stock;
        if (fall.empty() || fall == "3") {
            v.pendingFailureMode = PictureFailureMode::RetryThenDelete;
        } else if (fall == "1" || fall == "2") {
            v.pendingFailureMode = static_cast<PictureFailureMode>(fall[0] - '0');
        }
        if (fall.empty() || fall == "1" || fall == "2" || fall == "3") {
            v.pictureFailureMode = v.pendingFailureMode;
        }
        v.pricePercent = price;
        v.priceDecimals = decimals;
        v.stockValue = number;
        v.replacements = pairs;
        v.pendingOutputVersion = version;
        v.outputVersion = version;
    });
}

std::optional<Problem> saveOptions(Options& options, const std::string& iniPath) {
    const IniFile ini(iniPath);
    const OptionsValues page = options.snapshot();
    bool written = true;
    auto put = [&](const char* section, const char* key, const std::string& value) {
        written = ini.write(section, key, value) && written;
    };
    put("DL_PIC", "download", flagText(page.downloadDescriptionPictures));
    put("DL_PIC", "taobao_only", flagText(page.taobaoSpaceOnly));
    put("PR_INFO", "p_type", flagText(page.adjustPrice));
    put("PR_INFO", "n_type", flagText(page.overrideStock));
    if (page.pendingFailureMode == PictureFailureMode::Unset) {
        return Problem{ProblemCode::FailureModeUnset, {}};
    }
    put("DL_PIC", "fall", std::to_string(static_cast<int>(page.pendingFailureMode)));
    put("PR_INFO", "price", page.pricePercent);
    put("PR_INFO", "price_num", page.priceDecimals);
    put("PR_INFO", "num", page.stockValue);
    put("REPLACE", "1", page.replacements[0].from);
    put("REPLACE", "2", page.replacements[1].from);
    put("REPLACE", "3", page.replacements[2].from);
    put("REPLACE", "to1", page.replacements[0].to);
    put("REPLACE", "to3", page.replacements[1].to);
    put("REPLACE", "to2", page.replacements[2].to);
    const int version = page.pendingOutputVersion == 4 ? 4 : 5;
    put("SAVE", "type", std::to_string(version));
    options.update([&](OptionsValues& v) {
        v.pictureFailureMode = page.pendingFailureMode;
        v.outputVersion = version;
    });
    if (!written) {
        return Problem{ProblemCode::OptionsUnwritable, iniPath};
    }
    return std::nullopt;
}

}  // namespace quill
