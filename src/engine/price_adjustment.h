#pragma once
// The price adjustment of "价格调整": price × percent / 100, rounded half-up to the kept
// decimals. Computed on decimal digits, so that the file gets what a person gets on paper
// (10.005 gives 10.01, where binary fractions would give 10).

#include <string>
#include <string_view>

namespace quill {

// price and percent are each read as their leading decimal number (an optional sign, digits,
// an optional fraction; 0 without one); spaces around the percent are allowed. decimals is
// 0, 1 or 2. The result is written in the shortest form: no trailing zeros, no point for a
// whole number ("118.8", "12"). Half-way cases round away from zero.
std::string adjustedPrice(std::string_view price, std::string_view percent, int decimals);

}  // namespace quill
