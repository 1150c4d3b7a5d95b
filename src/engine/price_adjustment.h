#pragma once
// The price rule of "价格调整": price × percent / 100 + amount, rounded half-up to the kept
// decimals, then moved up to the tail (118.2 to 119, 118.9 or 118.99). Computed on decimal
// digits (decimal_number.h), so that the file gets what a person gets on paper.

#include <string>
#include <string_view>

#include "settings/options.h"

namespace quill {

struct PriceRule {
    std::string_view percent;
    std::string_view amount;  // no number adds nothing
    int decimals = 2;         // 0 to 2
    PriceTail tail = PriceTail::None;
};

struct RuledPrice {
    // The price to list; when refused, what the rule made of the source (before the tail).
    std::string text;
    // Below 0.01: nothing is listed at 0 or less.
    bool refused = false;
};

// price, percent and amount are each read as their leading decimal number (no number reads
// as 0); spaces around percent and amount are allowed. Without a tail the result is written
// in the shortest form ("118.8", "12"); a tail fixes the decimals it shows ("119", "118.9",
// "118.99"). Half-way cases round away from zero.
RuledPrice ruledPrice(std::string_view price, const PriceRule& rule);

// The price a copy or a re-sync lists for a source price with the run's settings: the source
// as it is while "价格调整" is off, else the rule's price. The start has checked the settings
// (run_settings_check.h); a box that is no number counts as empty.
RuledPrice listedPrice(std::string_view source, const OptionsValues& settings);

// The percent alone, as the rule with no amount and no tail gives it, refused or not.
std::string adjustedPrice(std::string_view price, std::string_view percent, int decimals);

}  // namespace quill
