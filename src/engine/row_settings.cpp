/*
 * Describes each setting that shapes a row by a name, a readable value and a saved text, so that a
 * record can be compared with the present settings or turned back into them. table() holds what is
 * particular to each setting; rowSettingsOf, changedSettings and restoreRowSettings walk through
 * it. rowSettingsLine and parseRowSettingsLine do not use the table and only carry the three texts
 * to and from one line. Comparing looks at the readable values, restoring at the saved texts.
 * Settings are matched by name, so a renamed one counts as absent from older records.
 */
#include "engine/row_settings.h"

#include <array>

#include "common/gbk_literal.h"
#include "common/percent_encoding.h"
#include "common/trim.h"
#include "engine/picture_reference.h"
#include "settings/price_decimals.h"

namespace quill {
namespace {

using Saved = std::vector<std::string>;  // a saved text's parts, split at tabs

// One row per setting that shapes a row. `before` and `beforeSaved`: what a record made
// before the setting existed stands for (the value that changes nothing); nullptr for the
// settings every record has.
struct ShapingSetting {
    // Serves as the key in a record as well as the label.
    const std::string& (*name)();
    // An empty result means the setting has no effect under these options, and changedSettings
    // then sees no difference in it.
    std::string (*value)(const OptionsValues&, std::string_view pictureFolder);
    // Keeps what the options hold even while the setting is switched off, so that restoring brings
    // it back.
    std::string (*saved)(const OptionsValues&);
    // Returns false for a saved text of the wrong shape, and leaves the options alone in that
    // case.
    bool (*restore)(OptionsValues&, const Saved&);
    const char* before = nullptr;
    const char* beforeSaved = nullptr;
};

const std::string& yesNo(bool on) {
    return on ? "是"_gbk : "否"_gbk;
}
std::string flag(bool on) {
    return on ? "1" : "0";
}
bool flagOf(const std::string& text, bool& out) {
    // Strict on purpose: any other text makes the whole restore fail instead of passing for "off".
    if (text != "0" && text != "1") {
        return false;
    }
    out = text == "1";
    return true;
}

// The index is a template argument because a lambda that captured it could not be stored as a
// plain function pointer.
template <std::size_t Pair>
ShapingSetting replacement(const std::string& (*name)()) {
    return {name,
            [](const OptionsValues& v, std::string_view) {
                const ReplacementPair& pair = v.replacements[Pair];
                // A pair without a from-text replaces nothing, so a change to its to-text alone
                // does not count as a change.
                return pair.from.empty() ? "无"_gbk
                                         : "“"_gbk + pair.from + "”→“"_gbk + pair.to + "”"_gbk;
            },
            [](const OptionsValues& v) {
                // The tab is written even for an empty pair, which gives the two parts that
                // restoring asks for.
                return v.replacements[Pair].from + '\t' + v.replacements[Pair].to;
            },
            [](OptionsValues& v, const Saved& saved) {
                if (saved.size() != 2) {
                    return false;
                }
                v.replacements[Pair] = {saved[0], saved[1]};
                return true;
            }};
}

const std::string& failureModeName(PictureFailureMode mode) {
    switch (mode) {
        case PictureFailureMode::Keep:
            return "保持不变"_gbk;
        case PictureFailureMode::Delete:
            return "删除图片"_gbk;
        case PictureFailureMode::RetryThenDelete:
            return "重新下载 仍失败删除"_gbk;
        case PictureFailureMode::Unset:
            break;
    }
    return "未设置"_gbk;
}

// The text for None must stay the same, byte for byte, as the `before` text in the tail's entry of
// table(); otherwise records made before the tail existed would show a change.
const std::string& tailName(PriceTail tail) {
    switch (tail) {
        case PriceTail::Whole:
            return "取整"_gbk;
        case PriceTail::Nine:
            return "尾数.9"_gbk;
        case PriceTail::NinetyNine:
            return "尾数.99"_gbk;
        case PriceTail::None:
            break;
    }
    return "不处理"_gbk;
}

const std::string& styleName(ReferenceStyle style) {
    switch (style) {
        case ReferenceStyle::Wine:
            return "Wine"_gbk;
        case ReferenceStyle::WindowsFolder:
            return "Windows文件夹"_gbk;
        case ReferenceStyle::ThisComputer:
            break;
    }
    return "本机路径"_gbk;
}

const std::vector<ShapingSetting>& table() {
    // Built once, at the first call. The order here is the order of the recorded settings and of
    // the reported changes; lookups go by name and do not depend on it.
    static const std::vector<ShapingSetting> rows{
        {[]() -> const std::string& { return "价格调整"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             // Trimmed, so "120" and " 120 " both read "120%" and do not differ.
             return v.adjustPrice ? trimSpaces(v.pricePercent) + "%" : "不调整"_gbk;
         },
         [](const OptionsValues& v) { return flag(v.adjustPrice) + '\t' + v.pricePercent; },
         [](OptionsValues& v, const Saved& saved) {
             // The comma expression assigns and then yields true; it is reached only when the part
             // count and the flag were right.
             return saved.size() == 2 && flagOf(saved[0], v.adjustPrice) &&
                    (v.pricePercent = saved[1], true);
         }},
        // Only an adjusted price is rounded.
        {[]() -> const std::string& { return "保留小数位"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             // Shows the number in effect, with the same fallback as listedPrice, so two texts
             // that stand for the same number of places do not differ.
             return v.adjustPrice
                        ? std::to_string(
                              priceDecimalPlaces(v.priceDecimals).value_or(kMaxPriceDecimals))
                        : std::string();
         },
         [](const OptionsValues& v) { return v.priceDecimals; },
         [](OptionsValues& v, const Saved& saved) {
             return saved.size() == 1 && (v.priceDecimals = saved[0], true);
         }},
        // The price rule after the percent; records made before it stand for no rule.
        {[]() -> const std::string& { return "价格调整加（元）"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             const std::string amount = trimSpaces(v.priceAmount);
             // An empty box adds nothing and reads "0", the same as the `before` text, so a record
             // without this setting shows no change against it.
             return v.adjustPrice ? (amount.empty() ? std::string("0") : amount) : std::string();
         },
         [](const OptionsValues& v) { return v.priceAmount; },
         [](OptionsValues& v, const Saved& saved) {
             return saved.size() == 1 && (v.priceAmount = saved[0], true);
         },
         "0", ""},
        {[]() -> const std::string& { return "尾数"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             return v.adjustPrice ? std::string(tailName(v.priceTail)) : std::string();
         },
         [](const OptionsValues& v) { return std::to_string(static_cast<int>(v.priceTail)); },
         [](OptionsValues& v, const Saved& saved) {
             // Only one digit from 0 to 3 may reach the cast. The digit is the enum's own value,
             // so renumbering PriceTail would change the meaning of existing records.
             if (saved.size() != 1 || saved[0].size() != 1 || saved[0][0] < '0' ||
                 saved[0][0] > '3') {
                 return false;
             }
             v.priceTail = static_cast<PriceTail>(saved[0][0] - '0');
             return true;
         },
         "\xb2\xbb\xb4\xa6\xc0\xed" /* 不处理 in GBK */, "0"},
        {[]() -> const std::string& { return "库存统一为"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             // While the override is off, the stock value is left out here, and editing it is no
             // change.
             return v.overrideStock ? trimSpaces(v.stockValue) : "不统一"_gbk;
         },
         [](const OptionsValues& v) { return flag(v.overrideStock) + '\t' + v.stockValue; },
         [](OptionsValues& v, const Saved& saved) {
             return saved.size() == 2 && flagOf(saved[0], v.overrideStock) &&
                    (v.stockValue = saved[1], true);
         }},
        replacement<0>([]() -> const std::string& { return "替换一"_gbk; }),
        replacement<1>([]() -> const std::string& { return "替换二"_gbk; }),
        replacement<2>([]() -> const std::string& { return "替换三"_gbk; }),
        {[]() -> const std::string& { return "下载描述图片"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             return std::string(yesNo(v.downloadDescriptionPictures));
         },
         [](const OptionsValues& v) { return flag(v.downloadDescriptionPictures); },
         [](OptionsValues& v, const Saved& saved) {
             return saved.size() == 1 && flagOf(saved[0], v.downloadDescriptionPictures);
         }},
        // These two act only on downloaded description pictures.
        {[]() -> const std::string& { return "只下载淘宝空间图片"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             // Empty while downloading is off: switching it on is then reported once, by its own
             // entry, and not again by this one.
             return v.downloadDescriptionPictures ? std::string(yesNo(v.taobaoSpaceOnly))
                                                  : std::string();
         },
         [](const OptionsValues& v) { return flag(v.taobaoSpaceOnly); },
         [](OptionsValues& v, const Saved& saved) {
             return saved.size() == 1 && flagOf(saved[0], v.taobaoSpaceOnly);
         }},
        {[]() -> const std::string& { return "描述图片下载失败处理方式"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             return v.downloadDescriptionPictures
                        ? std::string(failureModeName(v.pictureFailureMode))
                        : std::string();
         },
         [](const OptionsValues& v) {
             return std::to_string(static_cast<int>(v.pictureFailureMode));
         },
         [](OptionsValues& v, const Saved& saved) {
             // The same guard as for the tail: the digit is the value of the enum, and anything
             // outside 0 to 3 is refused before the cast.
             if (saved.size() != 1 || saved[0].size() != 1 || saved[0][0] < '0' ||
                 saved[0][0] > '3') {
                 return false;
             }
             v.pictureFailureMode = static_cast<PictureFailureMode>(saved[0][0] - '0');
             // Set along with the mode, so that no earlier pending choice remains beside the
             // restored one.
             v.pendingFailureMode = v.pictureFailureMode;
             return true;
         }},
        // The references' own beginning: two runs with the same one refer alike.
        {[]() -> const std::string& { return "图片位置"_gbk; },
         [](const OptionsValues& v, std::string_view pictureFolder) {
             // The prefix contains the picture folder, so the same style with another folder is a
             // change.
             return styleName(v.referenceStyle) + "（"_gbk +
                    PictureReferences(v, pictureFolder).prefix() + "）"_gbk;
         },
         [](const OptionsValues& v) {
             return std::to_string(static_cast<int>(v.referenceStyle)) + '\t' + v.referenceFolder;
         },
         [](OptionsValues& v, const Saved& saved) {
             if (saved.size() != 2 || (saved[0] != "0" && saved[0] != "1" && saved[0] != "2")) {
                 return false;
             }
             // The test above admits only "0", "1" and "2", so the cast gives one of the three
             // styles.
             v.referenceStyle = static_cast<ReferenceStyle>(saved[0][0] - '0');
             v.referenceFolder = saved[1];
             // A restored place counts as chosen, just like the style and folder set with it.
             v.referencePlaceChosen = true;
             return true;
         }},
        {[]() -> const std::string& { return "数据格式"_gbk; },
         [](const OptionsValues& v, std::string_view) {
             return (v.outputVersion == OutputVersion::Assistant4 ? "淘宝助理4.X"_gbk
                                                                  : "淘宝助理5.X"_gbk);
         },
         [](const OptionsValues& v) { return std::to_string(versionNumber(v.outputVersion)); },
         [](OptionsValues& v, const Saved& saved) {
             // Saved as the version number and not as the enum's value, so only "4" and "5" are
             // accepted.
             if (saved.size() != 1 || (saved[0] != "4" && saved[0] != "5")) {
                 return false;
             }
             v.outputVersion = outputVersionOf(saved[0] == "4" ? 4 : 5);
             return true;
         }},
    };
    return rows;
}

Saved splitSaved(std::string_view text) {
    // Starts with one part, so the result is never empty: "" gives one empty part, "1\t120" gives
    // "1" and "120", and "1\t" gives "1" and an empty part.
    Saved parts(1);
    for (const char c : text) {
        if (c == '\t') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Returns the first match when a name occurs twice. The pointer leads into the given settings and
// is good only while they live unchanged.
const RowSetting* find(const RowSettings& settings, std::string_view name) {
    for (const RowSetting& setting : settings) {
        if (setting.name == name) {
            return &setting;
        }
    }
    return nullptr;
}

// A field of the line: "=" and the text with spaces, controls and "%" encoded.
std::string field(std::string_view text) {
    // The "=" keeps an empty text visible as a field. With spaces encoded, a space in the line can
    // only be a separator; the tab of a saved "1\t120" is written as "=1%09120".
    return '=' + percentEncoded(text, [](unsigned char byte) {
               return byte <= ' ' || byte == '%' || byte == 0x7F;
           });
}

std::optional<std::string> fieldText(std::string_view field) {
    // Without the "=" it is no field, not an empty one.
    if (!field.starts_with('=')) {
        return std::nullopt;
    }
    return percentDecodedExactly(field.substr(1));
}

constexpr std::string_view kMark = "settings";

}  // namespace

RowSettings rowSettingsOf(const OptionsValues& options, std::string_view pictureFolder) {
    RowSettings settings;
    for (const ShapingSetting& row : table()) {
        settings.push_back({row.name(), row.value(options, pictureFolder), row.saved(options)});
    }
    return settings;
}

std::vector<SettingChange> changedSettings(const RowSettings& recorded, const RowSettings& now) {
    std::vector<SettingChange> changes;
    for (const ShapingSetting& row : table()) {
        const RowSetting* then = find(recorded, row.name());
        const RowSetting* current = find(now, row.name());
        // A setting missing from the record takes its `before` text. The amount, for example,
        // counts as "0", so a present amount of "5" is reported as a change from "0" to "5".
        const std::string thenValue = then ? then->value : row.before ? row.before : "";
        const std::string nowValue = current ? current->value : "";
        // Neither recorded nor given a `before` text: what it was is unknown, so it is reported
        // with an empty old value.
        const bool unrecorded = !then && !row.before;
        // An empty value on either side means the setting had no effect there, so the difference
        // is not reported; for an unrecorded setting this exception does not apply.
        if (unrecorded || (thenValue != nowValue && !thenValue.empty() && !nowValue.empty())) {
            changes.push_back({row.name(), unrecorded ? std::string() : thenValue, nowValue});
        }
    }
    // The other direction: names the record holds but the present settings lack, reported with an
    // empty new value.
    for (const RowSetting& setting : recorded) {
        if (!find(now, setting.name)) {
            changes.push_back({setting.name, setting.value, {}});
        }
    }
    return changes;
}

std::optional<OptionsValues> restoreRowSettings(OptionsValues options,
                                                const RowSettings& recorded) {
    // Works on the copy taken by value, so after a failure the caller's options are unchanged.
    // Options outside the table keep the values passed in, and recorded names that the table does
    // not know are ignored.
    for (const ShapingSetting& row : table()) {
        const RowSetting* then = find(recorded, row.name());
        if (!then && !row.beforeSaved) {
            return std::nullopt;
        }
        // An empty beforeSaved still splits into one part, which is what the amount's restore
        // requires.
        if (!row.restore(options, splitSaved(then ? then->saved : row.beforeSaved))) {
            return std::nullopt;
        }
    }
    return options;
}

std::string rowSettingsLine(const RowSettings& settings) {
    std::string line(kMark);
    for (const RowSetting& setting : settings) {
        // Three fields for each setting, always in the order name, value, saved;
        // parseRowSettingsLine relies on it.
        line += ' ' + field(setting.name) + ' ' + field(setting.value) + ' ' + field(setting.saved);
    }
    return line;
}

std::optional<RowSettings> parseRowSettingsLine(std::string_view line) {
    if (!line.starts_with(kMark)) {
        return std::nullopt;
    }
    line.remove_prefix(kMark.size());
    std::vector<std::string> texts;
    while (!line.empty()) {
        // Also turns away a longer first word such as "settingsX", which passes the prefix test
        // above. The bare word alone is valid and gives no settings.
        if (line[0] != ' ') {
            return std::nullopt;
        }
        line.remove_prefix(1);
        const std::size_t end = line.find(' ');
        // With two spaces in a row or one at the end, the text here is empty, has no "=", and the
        // line is refused.
        std::optional<std::string> text = fieldText(line.substr(0, end));
        if (!text) {
            return std::nullopt;
        }
        texts.push_back(std::move(*text));
        // Stops short of the next space, which the following round checks and removes.
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    // A line cut off between fields is refused here: seven texts would be two settings and a lone
    // name.
    if (texts.size() % 3 != 0) {
        return std::nullopt;
    }
    RowSettings settings;
    for (std::size_t i = 0; i < texts.size(); i += 3) {
        settings.push_back({texts[i], texts[i + 1], texts[i + 2]});
    }
    return settings;
}

}  // namespace quill
