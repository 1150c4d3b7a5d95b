#pragma once
// What each header bar entry does when it is chosen: banner, page, address label, the
// address box's placeholder and the intake mode.

#include <QString>
#include <array>
#include <optional>

#include "intake/intake_mode.h"

namespace quill::shell {

// The four pages, in the order of the page stack.
enum class Page { Start = 0, Collection = 1, Settings = 2, Help = 3 };

struct NavigationEntry {
    QString caption;
    QString picture;  // resource of the entry's picture
    // Resource of the banner picture and the banner text; no banner for "退出系统", which
    // leaves the banner strip as it is.
    std::optional<QString> banner;
    QString bannerText;
    std::optional<Page> page;
    // For the three intake entries: the label in front of the address box and the mode.
    QString addressLabel;
    IntakeMode mode = IntakeMode::None;
    bool opensExitConfirmation = false;
};

// The seven entries, numbered from 1 in the header bar.
const std::array<NavigationEntry, 7>& navigationEntries();

// The start banner, shown at start-up and by "开始页面".
QString startBanner();
// The entry after which the header bar draws its separator.
constexpr int kSeparatorAfterEntry = 5;

// The address box's hint for an intake mode; empty for none.
QString placeholderFor(IntakeMode mode);

}  // namespace quill::shell
