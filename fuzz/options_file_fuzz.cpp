// The content of options.ini and endpoints.ini on hostile bytes, through the same text
// functions the files go through, in memory.
//
// The page loaded holds what a plain reading of the content finds under each setting's key;
// saving writes each setting's entry (only the four switches without a failure mode) and
// leaves every other entry reading as before, so the saved content loads as the same page.
// The endpoints are the content's values where it has them and the defaults elsewhere.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/gbk_literal.h"
#include "fuzz_check.h"
#include "ini_reference.h"
#include "settings/endpoints.h"
#include "settings/options_text.h"

namespace {

using fuzz::check;

using fuzzref::ReferenceIni;
using quill::operator""_gbk;

struct Setting {
    const char* section;
    const char* key;
};

// The four switches, written even without a failure mode.
constexpr std::array<Setting, 4> kSwitches = {{
    {"DL_PIC", "download"},
    {"DL_PIC", "taobao_only"},
    {"PR_INFO", "p_type"},
    {"PR_INFO", "n_type"},
}};

// Every setting's text as a page holds it, in the key it is saved under.
constexpr std::size_t kSettings = 21;
// The last four, the proxy's: written all or none.
constexpr std::size_t kProxyRows = 4;

std::array<std::pair<Setting, std::string>, kSettings> savedTexts(
    const quill::OptionsValues& page) {
    auto flag = [](bool on) { return on ? "真"_gbk : "假"_gbk; };
    return {{
        {kSwitches[0], flag(page.downloadDescriptionPictures)},
        {kSwitches[1], flag(page.taobaoSpaceOnly)},
        {kSwitches[2], flag(page.adjustPrice)},
        {kSwitches[3], flag(page.overrideStock)},
        {{"DL_PIC", "fall"}, std::to_string(static_cast<int>(page.pendingFailureMode))},
        {{"PR_INFO", "price"}, page.pricePercent},
        {{"PR_INFO", "price_num"}, page.priceDecimals},
        {{"PR_INFO", "num"}, page.stockValue},
        {{"REPLACE", "1"}, page.replacements[0].from},
        {{"REPLACE", "2"}, page.replacements[1].from},
        {{"REPLACE", "3"}, page.replacements[2].from},
        {{"REPLACE", "to1"}, page.replacements[0].to},
        {{"REPLACE", "to3"}, page.replacements[1].to},
        {{"REPLACE", "to2"}, page.replacements[2].to},
        {{"SAVE", "type"}, page.outputVersion == quill::OutputVersion::Assistant4 ? "4" : "5"},
        {{"EXPORT", "ref_style"}, std::to_string(static_cast<int>(page.referenceStyle))},
        {{"EXPORT", "ref_folder"}, page.referenceFolder},
        {{"PROXY", "mode"}, std::to_string(static_cast<int>(page.proxy.mode))},
        {{"PROXY", "address"}, page.proxy.address},
        {{"PROXY", "user"}, page.proxy.userName},
        {{"PROXY", "password"}, page.proxy.password},
    }};
}

bool isSetting(const ReferenceIni::Name& name) {
    static const std::array<std::pair<Setting, std::string>, kSettings> settings = savedTexts({});
    for (const auto& [setting, text] : settings) {
        if (ReferenceIni::SameName()(name, {setting.section, setting.key})) {
            return true;
        }
    }
    return false;
}

// The page a fresh Options shows after loading content that reads as ini.
void checkLoadedPage(const quill::OptionsValues& page, const ReferenceIni& ini) {
    auto flag = [&](const char* section, const char* key) {
        return ini.value(section, key) == "真"_gbk;
    };
    check(page.downloadDescriptionPictures == flag("DL_PIC", "download"));
    check(page.taobaoSpaceOnly == flag("DL_PIC", "taobao_only"));
    check(page.adjustPrice == flag("PR_INFO", "p_type"));
    check(page.overrideStock == flag("PR_INFO", "n_type"));
    const std::string_view fall = ini.value("DL_PIC", "fall");
    const bool known = fall.empty() || fall == "1" || fall == "2" || fall == "3";
    const int mode = fall.empty() ? 3 : known ? fall[0] - '0' : 0;  // 0: the fresh page's
    check(static_cast<int>(page.pendingFailureMode) == mode);
    check(page.pictureFailureMode == (known ? static_cast<quill::PictureFailureMode>(mode)
                                            : quill::PictureFailureMode::Unset));
    check(page.pricePercent == ini.value("PR_INFO", "price"));
    check(page.priceDecimals == ini.value("PR_INFO", "price_num"));
    check(page.stockValue == ini.value("PR_INFO", "num"));
    check(page.replacements[0].from == ini.value("REPLACE", "1"));
    check(page.replacements[1].from == ini.value("REPLACE", "2"));
    check(page.replacements[2].from == ini.value("REPLACE", "3"));
    check(page.replacements[0].to == ini.value("REPLACE", "to1"));
    check(page.replacements[1].to == ini.value("REPLACE", "to3"));
    check(page.replacements[2].to == ini.value("REPLACE", "to2"));
    check(page.outputVersion == quill::outputVersionOf(ini.value("SAVE", "type") == "4" ? 4 : 5));
    const std::string_view style = ini.value("EXPORT", "ref_style");
    check(static_cast<int>(page.referenceStyle) ==
          (style == "1" || style == "2" ? style[0] - '0' : 0));
    check(page.referenceFolder == ini.value("EXPORT", "ref_folder"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const ReferenceIni before(content);

    quill::Options options;
    quill::loadOptionsFromText(options, content);
    const quill::OptionsValues page = options.snapshot();
    checkLoadedPage(page, before);

    const quill::OptionsSave save = quill::saveOptionsToText(options, content);
    const bool complete = page.pendingFailureMode != quill::PictureFailureMode::Unset;
    check(save.complete == complete);
    const ReferenceIni after(save.content);
    // No proxy and no value under its keys: the section is not written.
    bool proxyLeftOut = page.proxy == quill::ProxyChoice{};
    for (const char* key : {"mode", "address", "user", "password"}) {
        proxyLeftOut = proxyLeftOut && before.value("PROXY", key).empty();
    }
    std::size_t index = 0;
    for (const auto& [setting, text] : savedTexts(page)) {
        const bool proxy = index >= kSettings - kProxyRows;
        const bool written = (complete || index < kSwitches.size()) && !(proxy && proxyLeftOut);
        const std::string expected = written
                                         ? fuzzref::readBack(text)
                                         : std::string(before.value(setting.section, setting.key));
        check(after.value(setting.section, setting.key) == expected);
        ++index;
    }
    for (const auto& [name, value] : before.values()) {
        if (!isSetting(name)) {
            check(after.values().contains(name) && after.values().at(name) == value);
        }
    }
    for (const auto& [name, value] : after.values()) {
        check(isSetting(name) || before.values().contains(name));
    }

    const quill::Endpoints endpoints = quill::endpointsFromText(content);
    const quill::Endpoints defaults;
    const std::pair<const std::string*, std::pair<const std::string*, const char*>> fields[] = {
        {&endpoints.gatewayAddress, {&defaults.gatewayAddress, "gateway"}},
        {&endpoints.itemHost, {&defaults.itemHost, "item_host"}},
        {&endpoints.mallItemHost, {&defaults.mallItemHost, "mall_item_host"}},
        {&endpoints.vendorServerBase, {&defaults.vendorServerBase, "vendor_base"}},
    };
    for (const auto& [value, fallback] : fields) {
        const std::string_view inFile = before.value("ENDPOINTS", fallback.second);
        check(*value == (inFile.empty() ? *fallback.first : std::string(inFile)));
    }
    return 0;
}
