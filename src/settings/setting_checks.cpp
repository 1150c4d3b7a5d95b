#include "settings/setting_checks.h"

#include <algorithm>
#include <string>

#include "common/trim.h"

namespace quill {
namespace {

constexpr std::size_t kMaxPercentWholeDigits = 6;  // below 1000000 %
constexpr std::size_t kMaxStockDigits = 9;

bool onlyDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool isPricePercent(std::string_view typed) {
    const std::string text = trimSpaces(typed);
    const std::size_t point = text.find('.');
    const std::string_view whole = std::string_view(text).substr(0, point);
    const std::string_view fraction =
        point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);
    if (!onlyDigits(whole) || !onlyDigits(fraction) || (whole.empty() && fraction.empty())) {
        return false;
    }
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    const std::size_t significantWhole =
        firstNonZero == std::string_view::npos ? 0 : whole.size() - firstNonZero;
    const bool positive =
        significantWhole > 0 || fraction.find_first_not_of('0') != std::string_view::npos;
    return positive && significantWhole <= kMaxPercentWholeDigits;
}

bool isStockNumber(std::string_view typed) {
    const std::string text = trimSpaces(typed);
    return !text.empty() && text.size() <= kMaxStockDigits && onlyDigits(text);
}

}  // namespace quill
