#pragma once
// Decimal numbers on their digits, for prices: sums, products and rounding come out as a
// person gets them on paper (10.005 rounds to 10.01, where binary fractions would give 10).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

struct DecimalNumber {
    bool negative = false;
    std::vector<int> digits;  // most significant first; none is 0
    std::size_t scale = 0;    // how many of the digits are the fraction
};

// The text's leading number: an optional sign, digits, an optional fraction (".5" and "5."
// count); nothing when it starts with no such number.
std::optional<DecimalNumber> leadingDecimal(std::string_view text);

DecimalNumber product(const DecimalNumber& a, const DecimalNumber& b);
DecimalNumber sum(const DecimalNumber& a, const DecimalNumber& b);

// At most `places` fraction digits; half-way cases round away from zero, decided by the first
// dropped digit.
DecimalNumber roundedHalfUp(DecimalNumber number, std::size_t places);

bool isZero(const DecimalNumber& number);

// Exactly `places` fraction digits, rounded as above or padded with zeros: ("118.9", 2) is
// "118.90". No sign on zero.
std::string fixedText(const DecimalNumber& number, std::size_t places);

// Without trailing zeros and without a point for a whole number: "118.8", "12".
std::string shortestText(const DecimalNumber& number);

}  // namespace quill
