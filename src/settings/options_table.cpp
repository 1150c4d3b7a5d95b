/*
 * Gives each setting its way between OptionsValues, the settings page and options.ini, as one
 * ordered list of rows holding plain function pointers. Page values pass through pageValue and
 * edit, file texts through stored and load, and the two forms differ for check boxes and some
 * choices. Loading and saving both walk the rows in order, so a row's place matters: the failure
 * mode can end a save, and the proxy password's load relies on the proxy rows before it. checkBox
 * and lineEdit build the regular rows; settings with rules of their own are written out as
 * constants.
 */
#include "settings/options_table.h"

#include <vector>

#include "common/gbk_literal.h"
#include "common/windows_folder.h"
#include "settings/price_decimals.h"
#include "settings/proxy_setting.h"
#include "settings/setting_checks.h"
#include "web/proxy_probe.h"

namespace quill {
namespace {

// The two words a check box has in the file. The page uses "1" and "" for the same states, so the
// two forms must not be mixed.
const std::string& flagText(bool on) {
    return on ? "真"_gbk : "假"_gbk;
}

// A choice's position as the page's value, and back; -1 for none.
std::string choiceValue(int position) {
    return position < 0 ? std::string() : std::to_string(position);
}
int choicePosition(std::string_view value) {
    // Takes a single digit only: "2" gives 2, while "", "12" and "x" give -1. A control with more
    // than ten choices would not fit this form.
    return value.size() == 1 && value[0] >= '0' && value[0] <= '9' ? value[0] - '0' : -1;
}

using Check = std::optional<Problem> (*)(const OptionsValues&);

// A field of OptionsValues, const or not, for the rows made below.
template <auto Field>
struct Member {
    // auto& takes on the constness of values, so one function serves both the readers of a const
    // OptionsValues and the writers of a mutable one.
    static auto& of(auto& values) { return values.*Field; }
};
// Pair counts from 0 while the page's boxes count from 1, so pair 1 is the one shown in
// replaceFrom2 and replaceTo2.
template <std::size_t Pair, std::string ReplacementPair::*Part>
struct ReplacementText {
    static auto& of(auto& values) { return values.replacements[Pair].*Part; }
};

// Field is a template argument, not a function parameter, so that the lambdas capture nothing and
// can convert to the function pointers of OptionSetting. Any non-empty page value counts as
// checked. An absent key loads as the empty text and so unchecks the box.
template <typename Field>
OptionSetting checkBox(std::string_view section, std::string_view key, std::string_view control) {
    // The values are positional and must follow the member order of OptionSetting. Several members
    // take nullptr, so a shifted entry could still compile.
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
        nullptr,
        nullptr,
        nullptr};
}

// Text passes between page, field and file as it is, blanks included; trimming is left to the code
// that reads the value, as priceDecimalPlaces does. check and refusesSave act at different times:
// text that only check rejects can still be saved, and stops a run at its start.
template <typename Field>
OptionSetting lineEdit(std::string_view section, std::string_view key, std::string_view control,
                       const char* formDefault = nullptr, Check check = nullptr,
                       const char* absentText = nullptr, Check refusesSave = nullptr) {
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
            absentText,
            refusesSave,
            nullptr};
}

// Judged only while adjustPrice is on, so text left in a switched-off box does not stop a run. The
// Problem carries the text as typed; the other checks below work the same way with their own
// switch.
std::optional<Problem> checkPercent(const OptionsValues& v) {
    if (v.adjustPrice && !isPricePercent(v.pricePercent)) {
        return Problem{ProblemCode::PricePercentInvalid, v.pricePercent};
    }
    return std::nullopt;
}

std::optional<Problem> checkDecimals(const OptionsValues& v) {
    // Asks whether there is a value, not whether it is zero: "0" gives 0 places and passes, an
    // empty box gives 2 and passes, "1.5" gives no value and is refused.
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

// Follows overrideStock, not adjustPrice, so the stock number is checked even when prices are left
// alone.
std::optional<Problem> checkStock(const OptionsValues& v) {
    if (v.overrideStock && !isStockNumber(v.stockValue)) {
        return Problem{ProblemCode::StockValueInvalid, v.stockValue};
    }
    return std::nullopt;
}

std::optional<Problem> checkReferenceFolder(const OptionsValues& v) {
    // An empty result from windowsFolder counts as an invalid folder, but only under the style
    // that uses it; the other two styles ignore whatever the box holds.
    if (v.referenceStyle == ReferenceStyle::WindowsFolder &&
        windowsFolder(v.referenceFolder).empty()) {
        return Problem{ProblemCode::WindowsFolderInvalid, v.referenceFolder};
    }
    return std::nullopt;
}

// Two fields take part: pendingFailureMode is what the page shows, pictureFailureMode what
// applySaved and load put in force. An edit touches the pending one alone, a load sets both, and a
// complete save carries the pending one over. Picking the second item gives page value "1", mode 2
// and stored text "2".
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
        // No item picked gives position -1 and so Unset, the one state this row cannot store.
        v.pendingFailureMode = position >= 0 && position < 3
                                   ? static_cast<PictureFailureMode>(position + 1)
                                   : PictureFailureMode::Unset;
    },
    [](const OptionsValues& v) -> std::optional<std::string> {
        // Ends the save at this row: the rows before it in the table are written, those after it
        // are not. Moving the row would change which entries an incomplete page still writes.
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
        // Taken from the snapshot whose text was written, not from v, where the pending mode may
        // have been edited since.
        v.pictureFailureMode = saved.pendingFailureMode;
    },
    nullptr,
    nullptr,
    nullptr,
};

// The form default "1" is a button position, not a version: formDefaults hands it to edit, which
// makes it Assistant5. The file holds the version number, so the second button is "1" on the page
// and "5" under the key.
const OptionSetting kOutputVersion{
    "SAVE",
    "type",
    OptionControl::RadioButtons,
    {"version4", "version5"},
    "1",
    [](const OptionsValues& v) {
        return choiceValue(v.outputVersion == OutputVersion::Assistant4 ? 0 : 1);
    },
    [](OptionsValues& v, std::string_view page) {
        v.outputVersion =
            choicePosition(page) == 0 ? OutputVersion::Assistant4 : OutputVersion::Assistant5;
    },
    [](const OptionsValues& v) -> std::optional<std::string> {
        return std::to_string(versionNumber(v.outputVersion));
    },
    [](OptionsValues& v, std::string_view stored) {
        // Anything but exactly "4", empty included, is 5.X.
        v.outputVersion = stored == "4" ? OutputVersion::Assistant4 : OutputVersion::Assistant5;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// referencePlaceChosen goes with the style: while it is false, followDefaultPicturePlace may
// replace both style and folder. The row has no absent text, so a save that reaches it writes the
// key even for the first button, and the next load then counts the place as chosen.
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
        // Any edit counts as a choice, even one that sets ThisComputer again.
        v.referencePlaceChosen = true;
    },
    [](const OptionsValues& v) -> std::optional<std::string> {
        return std::to_string(static_cast<int>(v.referenceStyle));
    },
    [](OptionsValues& v, std::string_view stored) {
        v.referenceStyle = stored == "1" || stored == "2"
                               ? static_cast<ReferenceStyle>(stored[0] - '0')
                               : ReferenceStyle::ThisComputer;
        // A stored "0" counts as chosen too; only a missing or empty key leaves the place open to
        // the default.
        v.referencePlaceChosen = !stored.empty();
    },
    nullptr,
    nullptr,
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
        // The cast relies on the tails being numbered 0 to 3 in the combo's order. No selection
        // (-1) and positions 4 to 9 become None.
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
    nullptr,
    nullptr,
};

// Member reaches only direct fields of OptionsValues; this goes one level deeper, into its proxy.
template <std::string ProxyChoice::*Part>
struct ProxyText {
    static auto& of(auto& values) { return values.proxy.*Part; }
};

// Serves as the address row's refusesSave, so it runs before a save writes anything. Only manual
// mode is judged: text left in the box under another mode does not block the save.
std::optional<Problem> refuseProxyAddress(const OptionsValues& v) {
    if (v.proxy.mode == ProxyMode::Manual && !isProxyAddress(v.proxy.address)) {
        return Problem{ProblemCode::ProxyAddressInvalid, v.proxy.address};
    }
    return std::nullopt;
}

// The proxy in force answers: said once, before a run sends a request per item through it.
std::optional<Problem> checkProxyAnswers(std::string_view gatewayAddress, std::stop_token stop) {
    // An outcome here means that the probe found the proxy down, and it is turned into the
    // Problem; no outcome lets the run go on.
    if (const std::optional<TransferOutcome> down = proxyDown(gatewayAddress, std::move(stop))) {
        return proxyUnreachable(*down);
    }
    return std::nullopt;
}

// The combo's items are ProxyMode's in order; 1 and 2 are the system's and manual, anything
// else none.
const OptionSetting kProxyMode{
    "PROXY",
    "mode",
    OptionControl::ComboBox,
    {"proxyMode"},
    nullptr,
    [](const OptionsValues& v) { return choiceValue(static_cast<int>(v.proxy.mode)); },
    [](OptionsValues& v, std::string_view page) {
        const int position = choicePosition(page);
        v.proxy.mode =
            position == 1 || position == 2 ? static_cast<ProxyMode>(position) : ProxyMode::None;
    },
    [](const OptionsValues& v) -> std::optional<std::string> {
        return std::to_string(static_cast<int>(v.proxy.mode));
    },
    [](OptionsValues& v, std::string_view stored) {
        v.proxy.mode = stored == "1" || stored == "2" ? static_cast<ProxyMode>(stored[0] - '0')
                                                      : ProxyMode::None;
    },
    nullptr,
    nullptr,
    "0",
    nullptr,
    checkProxyAnswers,
};

// The last of the proxy's rows to load: credentials written into the address, the boxes left
// empty, read as the page shows them, in their boxes, so that the address is one the page
// accepts and nothing shows them. The password is stored as typed (the file is the user's
// own); it is never logged or shown.
const OptionSetting kProxyPassword{
    "PROXY",
    "password",
    OptionControl::LineEdit,
    {"proxyPassword"},
    nullptr,
    [](const OptionsValues& v) { return v.proxy.password; },
    [](OptionsValues& v, std::string_view page) { v.proxy.password = page; },
    [](const OptionsValues& v) -> std::optional<std::string> { return v.proxy.password; },
    [](OptionsValues& v, std::string_view stored) {
        v.proxy.password = stored;
        // The address and user rows have loaded by now, because they stand earlier in the table.
        // If either box is filled, the address stays as written. Otherwise an address with
        // user:pw@host:8080 after its scheme keeps host:8080 and the two parts move to their
        // boxes; left in, the @ would make isProxyAddress refuse it.
        if (v.proxy.userName.empty() && v.proxy.password.empty()) {
            ProxyCredentials split = splitProxyCredentials(v.proxy.address);
            v.proxy.address = std::move(split.address);
            v.proxy.userName = std::move(split.userName);
            v.proxy.password = std::move(split.password);
        }
    },
    nullptr,
    nullptr,
    "",
    nullptr,
    nullptr,
};

// The second pair's to-text lives under "to3" and the third's under "to2"; files already
// written depend on it.
const std::vector<OptionSetting>& table() {
    using From = ReplacementPair;
    // Built on the first call and kept until the program ends, so the spans from optionsTable stay
    // valid. Two orders must hold when rows are added: the four check boxes before kFailureMode,
    // and the proxy's address and user before kProxyPassword.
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
        // A section of its own, after the others, so that files without it read as before.
        kProxyMode,
        lineEdit<ProxyText<&ProxyChoice::address>>("PROXY", "address", "proxyAddress", nullptr,
                                                   nullptr, "", refuseProxyAddress),
        lineEdit<ProxyText<&ProxyChoice::userName>>("PROXY", "user", "proxyUser", nullptr, nullptr,
                                                    ""),
        kProxyPassword,
    };
    return rows;
}

}  // namespace

std::span<const OptionSetting> optionsTable() {
    return table();
}

// Defaults go through edit, so they must be page values, not file texts. A row without one keeps
// what OptionsValues starts with. Giving kReferenceStyle a default would run its edit and mark the
// picture place as chosen.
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
