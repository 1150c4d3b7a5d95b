#pragma once
// The settings page and the content of options.ini, apart from the file itself: the page read
// from the content, and the content with the page written into it. options_file.h applies
// them to the file.

#include <optional>
#include <string>
#include <string_view>

#include "common/problem.h"
#include "settings/options.h"

namespace quill {

// Reads every key of the content into Options; a missing section or key reads as the empty
// text.
void loadOptionsFromText(Options& options, std::string_view content);

struct OptionsSave {
    std::string content;    // the content with the page's entries written
    bool complete = false;  // false: no failure mode chosen, only the four switches written
};

// Writes the page's values key by key into the content and, when the page is complete,
// applies the applied values.
OptionsSave saveOptionsToText(Options& options, std::string_view content);

// Why the page cannot be saved at all (a row's refusesSave), before anything is written.
std::optional<Problem> refusedSave(const OptionsValues& page);

// The content with one section's rows written from values, the rest as it was.
std::string writeSection(const OptionsValues& values, std::string_view content,
                         std::string_view section);

}  // namespace quill
