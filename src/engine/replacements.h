#pragma once
// The three replacement pairs of the settings page ("替换一/二/三"), applied to the title and
// to the description's text. A pair with an empty from-text is no pair.

#include <string>
#include <string_view>

#include "settings/options.h"

namespace quill {

// Replaces each from-text by its to-text, pairs one to three in order. For a text that stands
// in a quoted CSV field as it is, quotes in the from- and to-texts are doubled, so a typed
// quote matches and gives one quote of the field.
enum class QuoteRule { AsTyped, Doubled };
std::string applyReplacements(std::string text, const OptionsValues& options,
                              QuoteRule quotes = QuoteRule::AsTyped);

// The same for a cleaned description (its quotes doubled), but only in the text between tags:
// tags, their attribute values (picture addresses, links) and comments stay as they are.
std::string applyReplacementsToDescription(std::string_view desc, const OptionsValues& options);

// The pairs in force for the run's log ("  替换：“a” → “b”，…" without time or line end);
// empty when there are none.
std::string replacementsInForce(const OptionsValues& options);

}  // namespace quill
