// options.ini and endpoints.ini with hostile content, through the real files.
//
// Loading gives a page whose saving and loading again gives the same page; every entry of the
// file that is not a setting reads the same after the save. The endpoints are the file's
// values where it has them and the defaults elsewhere.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "settings/endpoints.h"
#include "settings/ini_text.h"
#include "settings/options_file.h"

namespace {

using quill::operator""_gbk;

// Stops with the line of the property that failed.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d failed\n", line);
        std::abort();
    }
}

// A program folder of this process (in memory where possible), removed at exit.
const std::string& folder() {
    static const std::string made = [] {
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(shm) + "/quillmor-options-fuzz-XXXXXX";
        check(mkdtemp(pattern.data()) != nullptr);
        check(mkdir((pattern + "/options").c_str(), 0700) == 0);
        return pattern;
    }();
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::remove(quill::optionsFilePath(made).c_str());
                   std::remove(quill::endpointsFilePath(made).c_str());
                   std::remove((made + "/options").c_str());
                   std::remove(made.c_str());
               }) == 0;
    }();
    (void)cleanup;
    return made;
}

void writeFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    check(static_cast<bool>(out));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool samePage(const quill::OptionsValues& a, const quill::OptionsValues& b) {
    bool same = a.downloadDescriptionPictures == b.downloadDescriptionPictures &&
                a.taobaoSpaceOnly == b.taobaoSpaceOnly &&
                a.taobaoSpaceOnlyEnabled == b.taobaoSpaceOnlyEnabled &&
                a.failureModeOnPage == b.failureModeOnPage && a.adjustPrice == b.adjustPrice &&
                a.pricePercent == b.pricePercent && a.priceDecimals == b.priceDecimals &&
                a.overrideStock == b.overrideStock && a.stockValue == b.stockValue &&
                a.outputVersionOnPage == b.outputVersionOnPage &&
                a.outputVersion == b.outputVersion && a.pictureFailureMode == b.pictureFailureMode;
    for (std::size_t i = 0; i < a.replacements.size(); ++i) {
        same = same && a.replacements[i].from == b.replacements[i].from &&
               a.replacements[i].to == b.replacements[i].to;
    }
    return same;
}

// The settings' own entries, which a save may change.
bool isSetting(std::string_view section, std::string_view key) {
    static const std::pair<std::string_view, std::string_view> kSettings[] = {
        {"dl_pic", "download"},   {"dl_pic", "taobao_only"}, {"dl_pic", "fall"},
        {"pr_info", "p_type"},    {"pr_info", "n_type"},     {"pr_info", "price"},
        {"pr_info", "price_num"}, {"pr_info", "num"},        {"replace", "1"},
        {"replace", "2"},         {"replace", "3"},          {"replace", "to1"},
        {"replace", "to2"},       {"replace", "to3"},        {"save", "type"},
    };
    const std::string s = quill::asciiLower(section);
    const std::string k = quill::asciiLower(key);
    for (const auto& [ss, kk] : kSettings) {
        if (s == ss && k == kk) {
            return true;
        }
    }
    return false;
}

// Section and key names of the content's entry lines (at most 32).
std::vector<std::pair<std::string, std::string>> entriesOf(std::string_view content) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string section;
    std::size_t pos = 0;
    while (pos < content.size() && entries.size() < 32) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        const std::string_view line = content.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
            section = line.substr(open + 1, close - open - 1);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
            entries.emplace_back(section, line.substr(0, eq));
        }
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string iniPath = quill::optionsFilePath(folder());
    writeFile(iniPath, content);

    quill::Options loaded;
    quill::loadOptions(loaded, iniPath);
    const quill::OptionsValues page = loaded.snapshot();
    check(page.failureModeOnPage >= 0 && page.failureModeOnPage <= 3);
    check(page.outputVersion == 4 || page.outputVersion == 5);
    check(page.outputVersionOnPage == page.outputVersion);

    const quill::UserMessage message = quill::saveOptions(loaded, iniPath);
    check(message.text ==
          (page.failureModeOnPage == 0 ? "请设置图片下载失败处理方式"_gbk : "已经保存！"_gbk));
    const std::string saved = readFile(iniPath);
    quill::Options again;
    quill::loadOptions(again, iniPath);
    check(samePage(again.snapshot(), loaded.snapshot()));

    for (const auto& [section, key] : entriesOf(content)) {
        if (!isSetting(section, key)) {
            check(quill::readIniValue(saved, section, key) ==
                  quill::readIniValue(content, section, key));
        }
    }

    writeFile(quill::endpointsFilePath(folder()), content);
    const quill::Endpoints endpoints = quill::loadEndpoints(folder());
    const quill::Endpoints defaults;
    const std::pair<const std::string*, std::pair<const std::string*, const char*>> fields[] = {
        {&endpoints.gatewayAddress, {&defaults.gatewayAddress, "gateway"}},
        {&endpoints.itemHost, {&defaults.itemHost, "item_host"}},
        {&endpoints.mallItemHost, {&defaults.mallItemHost, "mall_item_host"}},
        {&endpoints.vendorServerBase, {&defaults.vendorServerBase, "vendor_base"}},
    };
    for (const auto& [value, fallback] : fields) {
        const std::string inFile = quill::readIniValue(content, "ENDPOINTS", fallback.second);
        check(*value == (inFile.empty() ? *fallback.first : inFile));
        check(value->find('\n') == std::string::npos);
    }
    return 0;
}
