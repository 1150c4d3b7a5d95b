#pragma once
// Every user setting in one table: its options.ini entry, its page controls, its value before
// a load, how its text is stored and read, and what the start of a run checks of it. Loading,
// saving, the settings page and the start check all go through this table, so a setting is
// added in one place. A new section's settings are more rows.

#include <array>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/problem.h"
#include "settings/options.h"

namespace quill {

// The kind of control that shows a setting on the settings page.
enum class OptionControl {
    CheckBox,      // page value "1" checked, "" not
    LineEdit,      // page value: the text (GBK)
    ComboBox,      // page value: the item's position from 0 as decimal text; "" none
    RadioButtons,  // page value: the checked button's position from 0, as for a combo
};

struct OptionSetting {
    std::string_view section;
    std::string_view key;
    OptionControl control;
    // The control's object name, or each radio button's, in the choices' order.
    std::array<std::string_view, 3> controls;
    // The page's value before options.ini is read; nullptr: the type's own.
    const char* formDefault;
    std::string (*pageValue)(const OptionsValues&);
    void (*edit)(OptionsValues&, std::string_view pageValue);
    // The text written under the key; nothing ends the save there (the page is incomplete).
    std::optional<std::string> (*stored)(const OptionsValues&);
    // Reads the text found under the key (empty when there is none).
    void (*load)(OptionsValues&, std::string_view stored);
    // Asked at a run's start; nullptr: nothing to check.
    std::optional<Problem> (*check)(const OptionsValues&);
    // What a completed save of the page `saved` makes of the applied values; nullptr: nothing.
    void (*applySaved)(OptionsValues& values, const OptionsValues& saved);
    // The stored text an absent key stands for: a save leaves the key out while it would
    // write this, so that files written before the setting existed keep their bytes; nullptr:
    // always written. A section whose every row has one is written whole or not at all: not
    // while every row would write its absent text and none of its keys has a value.
    const char* absentText;
    // Refuses a save of the page before anything is written; nullptr: any value saves.
    std::optional<Problem> (*refusesSave)(const OptionsValues&);
    // Asked at a run's start after every `check`, of the settings in force, with the gateway's
    // address: what only the network tells (the proxy answers); nullptr: nothing.
    std::optional<Problem> (*reachCheck)(std::string_view gatewayAddress, std::stop_token stop);
};

// In the order "保存配置" writes them, which is the order of a new file's lines.
std::span<const OptionSetting> optionsTable();

// Options as the page shows them before a load: every form default applied.
OptionsValues formDefaults();

}  // namespace quill
