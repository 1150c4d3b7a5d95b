#include "settings/run_settings_check.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/trim.h"
#include "common/windows_folder.h"
#include "settings/price_decimals.h"

namespace quill {
namespace {

constexpr std::size_t kMaxPercentWholeDigits = 6;  // below 1000000 %
constexpr std::size_t kMaxStockDigits = 9;

bool onlyDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Decided on the text alone: no conversion that depends on the locale or rounds.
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

}  // namespace

std::optional<Problem> checkRunSettings(const OptionsValues& values) {
    if (values.adjustPrice && !isPricePercent(values.pricePercent)) {
        return Problem{ProblemCode::PricePercentInvalid, values.pricePercent};
    }
    if (values.adjustPrice && !priceDecimalPlaces(values.priceDecimals)) {
        return Problem{ProblemCode::PriceDecimalsInvalid, values.priceDecimals};
    }
    if (values.overrideStock && !isStockNumber(values.stockValue)) {
        return Problem{ProblemCode::StockValueInvalid, values.stockValue};
    }
    if (values.referenceStyle == ReferenceStyle::WindowsFolder &&
        windowsFolder(values.referenceFolder).empty()) {
        return Problem{ProblemCode::WindowsFolderInvalid, values.referenceFolder};
    }
    return std::nullopt;
}

}  // namespace quill
