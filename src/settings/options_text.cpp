#include "settings/options_text.h"

#include <vector>

#include "common/gbk_literal.h"
#include "settings/ini_text.h"

namespace quill {
namespace {

const std::string& flagText(bool on) {
    return on ? "真"_gbk : "假"_gbk;
}

}  // namespace

void loadOptionsFromText(Options& options, std::string_view content) {
    static constexpr IniName kNames[] = {
        {"DL_PIC", "download"},   {"DL_PIC", "taobao_only"}, {"PR_INFO", "p_type"},
        {"PR_INFO", "n_type"},    {"DL_PIC", "fall"},        {"PR_INFO", "price"},
        {"PR_INFO", "price_num"}, {"PR_INFO", "num"},        {"REPLACE", "1"},
        {"REPLACE", "to1"},       {"REPLACE", "2"},          {"REPLACE", "to3"},
        {"REPLACE", "3"},         {"REPLACE", "to2"},        {"SAVE", "type"},
        {"EXPORT", "ref_style"},  {"EXPORT", "ref_folder"},
    };
    std::vector<std::string> read = readIniValues(content, kNames);
    const bool download = read[0] == "真"_gbk;
    const bool taobaoOnly = read[1] == "真"_gbk;
    const bool adjust = read[2] == "真"_gbk;
    const bool stock = read[3] == "真"_gbk;
    const std::string fall = std::move(read[4]);
    const std::string price = std::move(read[5]);
    const std::string decimals = std::move(read[6]);
    const std::string number = std::move(read[7]);
    // The second pair's to-text lives under "to3" and the third's under "to2"; files
    // already written depend on it.
    const std::array<ReplacementPair, 3> pairs{{
        {std::move(read[8]), std::move(read[9])},
        {std::move(read[10]), std::move(read[11])},
        {std::move(read[12]), std::move(read[13])},
    }};
    const int version = read[14] == "4" ? 4 : 5;
    ReferenceStyle style = ReferenceStyle::ThisComputer;
    if (read[15] == "1" || read[15] == "2") {
        style = static_cast<ReferenceStyle>(read[15][0] - '0');
    }
    std::string referenceFolder = std::move(read[16]);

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
        v.referenceStyle = style;
        v.referenceFolder = std::move(referenceFolder);
    });
}

OptionsSave saveOptionsToText(Options& options, std::string_view content) {
    const OptionsValues page = options.snapshot();
    IniEdit edit(content);
    auto put = [&](const char* section, const char* key, const std::string& value) {
        edit.write(section, key, value);
    };
    put("DL_PIC", "download", flagText(page.downloadDescriptionPictures));
    put("DL_PIC", "taobao_only", flagText(page.taobaoSpaceOnly));
    put("PR_INFO", "p_type", flagText(page.adjustPrice));
    put("PR_INFO", "n_type", flagText(page.overrideStock));
    if (page.pendingFailureMode == PictureFailureMode::Unset) {
        return {edit.text(), false};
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
    put("EXPORT", "ref_style", std::to_string(static_cast<int>(page.referenceStyle)));
    put("EXPORT", "ref_folder", page.referenceFolder);
    options.update([&](OptionsValues& v) {
        v.pictureFailureMode = page.pendingFailureMode;
        v.outputVersion = version;
    });
    return {edit.text(), true};
}

}  // namespace quill
