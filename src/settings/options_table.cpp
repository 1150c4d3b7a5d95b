#include "settings/options_table.h"

#include <vector>

#include "common/gbk_literal.h"
#include "common/windows_folder.h"
#include "settings/price_decimals.h"
#include "settings/setting_checks.h"

namespace quill {
namespace {

const std::string& flagText(bool on) {
    return on ? "真"_gbk : "假"_gbk;
}

// A choice's position as the page's value, and back; -1 for none.
std::string choiceValue(int position) {
    return position < 0 ? std::string() : std::to_string(position);
}
int choicePosition(std::string_view value) {
    return value.size() == 1 && value[0] >= '0' && value[0] <= '9' ? value[0] - '0' : -1;
}

using Check = std::optional<Problem> (*)(const OptionsValues&);

// A field of OptionsValues, const or not, for the rows made below.
template <auto Field>
struct Member {
    static auto& of(auto& values) { return values.*Field; }
};
template <std::size_t Pair, std::string ReplacementPair::*Part>
struct ReplacementText {
    static auto& of(auto& values) { return values.replacements[Pair].*Part; }
};

template <typename Field>
OptionSetting checkBox(std::string_view section, std::string_view key, std::string_view control) {
    return {
        section,
        key,
        OptionControl::CheckBox,
        {control},
        nullptr,
        [](const OptionsValues& v) { return std::string(Field::of(v) ? "1" : ""); },
        [](OptionsValues& v, std::string_view page) { Field::of(v) = !page.empty(); },
        [](const OptionsValues& v) -> std::optional<std::string> { return flagText(Field::of(v)); },
        // Checked only by exactly "真".
        [](OptionsValues& v, std::string_view stored) { Field::of(v) = stored == "真"_gbk; },
        nullptr,
        nullptr,
        nullptr};
}

template <typename Field>
OptionSetting lineEdit(std::string_view section, std::string_view key, std::string_view control,
                       const char* formDefault = nullptr, Check check = nullptr,
                       const char* absentText = nullptr) {
    return {section,
            key,
            OptionControl::LineEdit,
            {control},
            formDefault,
            [](const OptionsValues& v) { return std::string(Field::of(v)); },
            [](OptionsValues& v, std::string_view page) { Field::of(v) = page; },
            [](const OptionsValues& v) -> std::optional<std::string> { return Field::of(v); },
            // Into the box unchanged; an absent key empties it.
            [](OptionsValues& v, std::string_view stored) { Field::of(v) = stored; },
            check,
            nullptr,
            absentText};
}

std::optional<Problem> checkPercent(const OptionsValues& v) {
    if (v.adjustPrice && !isPricePercent(v.pricePercent)) {
        return Problem{ProblemCode::PricePercentInvalid, v.pricePercent};
    }
    return std::nullopt;
}

std::optional<Problem> checkDecimals(const OptionsValues& v) {
    if (v.adjustPrice && !priceDecimalPlaces(v.priceDecimals)) {
        return Problem{ProblemCode::PriceDecimalsInvalid, v.priceDecimals};
    }
    return std::nullopt;
}

std::optional<Problem> checkAmount(const OptionsValues& v) {
    if (v.adjustPrice && !isPriceAmount(v.priceAmount)) {
        return Problem{ProblemCode::PriceAmountInvalid, v.priceAmount};
    }
    return std::nullopt;
}

std::optional<Problem> checkStock(const OptionsValues& v) {
    if (v.overrideStock && !isStockNumber(v.stockValue)) {
        return Problem{ProblemCode::StockValueInvalid, v.stockValue};
    }
    return std::nullopt;
}

std::optional<Problem> checkReferenceFolder(const OptionsValues& v) {
    if (v.referenceStyle == ReferenceStyle::WindowsFolder &&
        windowsFolder(v.referenceFolder).empty()) {
        return Problem{ProblemCode::WindowsFolderInvalid, v.referenceFolder};
    }
    return std::nullopt;
}

const OptionSetting kFailureMode{
    "DL_PIC",
    "fall",
    OptionControl::ComboBox,
    {"failureMode"},
    nullptr,
    // The combo's items are the modes 1 to 3 in order.
    [](const OptionsValues& v) { return choiceValue(static_cast<int>(v.pendingFailureMode) - 1); },
    [](OptionsValues& v, std::string_view page) {
        const int position = choicePosition(page);
        v.pendingFailureMode = position >= 0 && position < 3
                                   ? static_cast<PictureFailureMode>(position + 1)
                                   : PictureFailureMode::Unset;
    },
    [](const OptionsValues& v) -> std::optional<std::string> {
        if (v.pendingFailureMode == PictureFailureMode::Unset) {
            return std::nullopt;
        }
        return std::to_string(static_cast<int>(v.pendingFailureMode));
    },
    [](OptionsValues& v, std::string_view stored) {
        // Empty is the third mode; any other text changes nothing.
        if (stored.empty() || stored == "1" || stored == "2" || stored == "3") {
            v.pendingFailureMode = stored.empty()
                                       ? PictureFailureMode::RetryThenDelete
                                       : static_cast<PictureFailureMode>(stored[0] - '0');
            v.pictureFailureMode = v.pendingFailureMode;
        }
    },
    nullptr,
    [](OptionsValues& v, const OptionsValues& saved) {
        v.pictureFailureMode = saved.pendingFailureMode;
    },
    nullptr,
};

const OptionSetting kOutputVersion{
    "SAVE",
    "type",
    OptionControl::RadioButtons,
    {"version4", "version5"},
    "1",
    [](const OptionsValues& v) { return choiceValue(v.pendingOutputVersion == 4 ? 0 : 1); },
    [](OptionsValues& v, std::string_view page) {
        v.pendingOutputVersion = choicePosition(page) == 0 ? 4 : 5;
    },
    [](const OptionsValues& v) -> std::optional<std::string> {
        return v.pendingOutputVersion == 4 ? "4" : "5";
    },
    [](OptionsValues& v, std::string_view stored) {
        // Anything but exactly "4", empty included, is 5.X.
        v.pendingOutputVersion = stored == "4" ? 4 : 5;
        v.outputVersion = v.pendingOutputVersion;
    },
    nullptr,
    [](OptionsValues& v, const OptionsValues& saved) {
        v.outputVersion = saved.pendingOutputVersion == 4 ? 4 : 5;
    },
    nullptr,
};

const OptionSetting kReferenceStyle{
    "EXPORT",
    "ref_style",
    OptionControl::RadioButtons,
    {"referenceThisComputer", "referenceWine", "referenceWindowsFolder"},
    nullptr,
    [](const OptionsValues& v) { return choiceValue(static_cast<int>(v.referenceStyle)); },
    [](OptionsValues& v, std::string_view page) {
        const int position = choicePosition(page);
        v.referenceStyle = position == 1 || position == 2 ? static_cast<ReferenceStyle>(position)
                                                          : ReferenceStyle::ThisComputer;
        v.referencePlaceChosen = true;
    },
    [](const OptionsValues& v) -> std::optional<std::string> {
        return std::to_string(static_cast<int>(v.referenceStyle));
    },
    [](OptionsValues& v, std::string_view stored) {
        v.referenceStyle = stored == "1" || stored == "2"
                               ? static_cast<ReferenceStyle>(stored[0] - '0')
                               : ReferenceStyle::ThisComputer;
        v.referencePlaceChosen = !stored.empty();
    },
    nullptr,
    nullptr,
    nullptr,
};

// The combo's items are the tails in order; a file without the key has none.
const OptionSetting kPriceTail{
    "PR_INFO",
    "tail",
    OptionControl::ComboBox,
    {"priceTail"},
    nullptr,
    [](const OptionsValues& v) { return choiceValue(static_cast<int>(v.priceTail)); },
    [](OptionsValues& v, std::string_view page) {
        const int position = choicePosition(page);
        v.priceTail =
            position >= 0 && position <= 3 ? static_cast<PriceTail>(position) : PriceTail::None;
    },
    [](const OptionsValues& v) -> std::optional<std::string> {
        return std::to_string(static_cast<int>(v.priceTail));
    },
    [](OptionsValues& v, std::string_view stored) {
        v.priceTail = stored == "1" || stored == "2" || stored == "3"
                          ? static_cast<PriceTail>(stored[0] - '0')
                          : PriceTail::None;
    },
    nullptr,
    nullptr,
    "0",
};

// The second pair's to-text lives under "to3" and the third's under "to2"; files already
// written depend on it.
const std::vector<OptionSetting>& table() {
    using From = ReplacementPair;
    static const std::vector<OptionSetting> rows{
        checkBox<Member<&OptionsValues::downloadDescriptionPictures>>("DL_PIC", "download",
                                                                      "downloadPictures"),
        checkBox<Member<&OptionsValues::taobaoSpaceOnly>>("DL_PIC", "taobao_only", "taobaoOnly"),
        checkBox<Member<&OptionsValues::adjustPrice>>("PR_INFO", "p_type", "adjustPrice"),
        checkBox<Member<&OptionsValues::overrideStock>>("PR_INFO", "n_type", "overrideStock"),
        kFailureMode,
        lineEdit<Member<&OptionsValues::pricePercent>>("PR_INFO", "price", "pricePercent", "100",
                                                       checkPercent),
        lineEdit<Member<&OptionsValues::priceDecimals>>("PR_INFO", "price_num", "priceDecimals",
                                                        "0", checkDecimals),
        lineEdit<Member<&OptionsValues::priceAmount>>("PR_INFO", "add", "priceAmount", nullptr,
                                                      checkAmount, ""),
        kPriceTail,
        lineEdit<Member<&OptionsValues::stockValue>>("PR_INFO", "num", "stockValue", "100",
                                                     checkStock),
        lineEdit<ReplacementText<0, &From::from>>("REPLACE", "1", "replaceFrom1"),
        lineEdit<ReplacementText<1, &From::from>>("REPLACE", "2", "replaceFrom2"),
        lineEdit<ReplacementText<2, &From::from>>("REPLACE", "3", "replaceFrom3"),
        lineEdit<ReplacementText<0, &From::to>>("REPLACE", "to1", "replaceTo1"),
        lineEdit<ReplacementText<1, &From::to>>("REPLACE", "to3", "replaceTo2"),
        lineEdit<ReplacementText<2, &From::to>>("REPLACE", "to2", "replaceTo3"),
        kOutputVersion,
        kReferenceStyle,
        lineEdit<Member<&OptionsValues::referenceFolder>>("EXPORT", "ref_folder", "referenceFolder",
                                                          nullptr, checkReferenceFolder),
    };
    return rows;
}

}  // namespace

std::span<const OptionSetting> optionsTable() {
    return table();
}

OptionsValues formDefaults() {
    OptionsValues values;
    for (const OptionSetting& setting : table()) {
        if (setting.formDefault) {
            setting.edit(values, setting.formDefault);
        }
    }
    return values;
}

}  // namespace quill
