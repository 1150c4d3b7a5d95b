/*
 * Judges typed numbers by their characters alone. Each test trims first; the two decimal ones then
 * go through plainNumber, which reduces the text to a count of whole digits and a positive flag.
 * An upper limit such as 1000000 thus becomes a limit of six digits, and long input cannot
 * overflow.
 */
#include "settings/setting_checks.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/trim.h"

namespace quill {
namespace {

constexpr std::size_t kMaxPercentWholeDigits = 6;  // below 1000000 %
constexpr std::size_t kMaxAmountWholeDigits = 8;   // below 100000000 yuan
constexpr std::size_t kMaxStockDigits = 9;

// True for empty text too: a caller that needs a digit must rule that out itself.
bool onlyDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits with at most one point, not the point alone; the count of whole digits without
// leading zeros, and whether any digit is above 0.
struct PlainNumber {
    std::size_t significantWhole = 0;
    bool positive = false;
};

std::optional<PlainNumber> plainNumber(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // A second point ends up in the fraction and is refused here: "1.2.3" leaves "2.3".
    if (!onlyDigits(whole) || !onlyDigits(fraction) || (whole.empty() && fraction.empty())) {
        return std::nullopt;
    }
    // "007.50" has its first non-zero digit at 2, so 3 - 2 = 1 whole digit counts; "0.05" has none
    // and is positive by its fraction.
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    PlainNumber number;
    number.significantWhole =
        firstNonZero == std::string_view::npos ? 0 : whole.size() - firstNonZero;
    number.positive =
        number.significantWhole > 0 || fraction.find_first_not_of('0') != std::string_view::npos;
    return number;
}

}  // namespace

bool isPricePercent(std::string_view typed) {
    const std::optional<PlainNumber> number = plainNumber(trimSpaces(typed));
    return number && number->positive && number->significantWhole <= kMaxPercentWholeDigits;
}

bool isPriceAmount(std::string_view typed) {
    const std::string text = trimSpaces(typed);
    if (text.empty()) {
        return true;
    }
    // One sign at most is skipped: a second one, or a sign alone, fails in plainNumber.
    const std::size_t sign = text[0] == '-' || text[0] == '+' ? 1 : 0;
    const std::optional<PlainNumber> number = plainNumber(std::string_view(text).substr(sign));
    return number && number->significantWhole <= kMaxAmountWholeDigits;
}

bool isStockNumber(std::string_view typed) {
    const std::string text = trimSpaces(typed);
    return !text.empty() && text.size() <= kMaxStockDigits && onlyDigits(text);
}

}  // namespace quill
