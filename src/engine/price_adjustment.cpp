/*
 * Works out the price to list from a source price and the seller's rule, in decimal digits
 * throughout. listedPrice and adjustedPrice only fill in a PriceRule; ruledPrice does the sum, the
 * rounding, the refusal and the tail, in that order.
 */
#include "engine/price_adjustment.h"

#include <algorithm>
#include <cstddef>

#include "common/trim.h"
#include "engine/decimal_number.h"
#include "settings/price_decimals.h"

namespace quill {
namespace {

DecimalNumber numberOrZero(std::string_view text) {
    return leadingDecimal(text).value_or(DecimalNumber{});
}

// The last two decimals a tail ends in.
int tailCents(PriceTail tail) {
    switch (tail) {
        case PriceTail::Nine:
            return 90;
        case PriceTail::NinetyNine:
            return 99;
        case PriceTail::Whole:
        case PriceTail::None:
            break;
    }
    return 0;
}

std::size_t tailPlaces(PriceTail tail) {
    return tail == PriceTail::Nine ? 1 : tail == PriceTail::NinetyNine ? 2 : 0;
}

// The least price at or above a positive one that ends in the tail's cents.
DecimalNumber movedUpToTail(const DecimalNumber& price, PriceTail tail) {
    DecimalNumber cents = roundedHalfUp(price, 2);  // already at most two places
    // Pads to exactly two places: 118.2 is held as 1182 with scale 1 and becomes 11820 with scale
    // 2.
    cents.digits.resize(cents.digits.size() + 2 - cents.scale, 0);
    cents.scale = 2;
    const std::size_t size = cents.digits.size();
    const int now = (size >= 2 ? cents.digits[size - 2] * 10 : 0) + cents.digits[size - 1];
    // The step up modulo 100: from 118.20 to .90 it is 70, giving 118.90; from 118.95 it is 95,
    // giving 119.90. A price already on the tail moves by 0.
    const int up = (tailCents(tail) - now + 100) % 100;
    return sum(cents, DecimalNumber{false, {up / 10, up % 10}, 2});
}

}  // namespace

RuledPrice ruledPrice(std::string_view price, const PriceRule& rule) {
    DecimalNumber percent = numberOrZero(trimSpaces(rule.percent));
    // Moving the point divides without a remainder: 120 becomes 1.20, so 98.5 gives 118.2.
    percent.scale += 2;  // the "/ 100"
    const DecimalNumber exact =
        sum(product(numberOrZero(price), percent), numberOrZero(trimSpaces(rule.amount)));
    const std::size_t kept = static_cast<std::size_t>(std::clamp(rule.decimals, 0, 2));
    const DecimalNumber rounded = roundedHalfUp(exact, kept);
    // With at most two decimals kept, anything above 0 is at least a fen.
    if (rounded.negative || isZero(rounded)) {
        return {shortestText(rounded), true};
    }
    if (rule.tail == PriceTail::None) {
        return {shortestText(rounded), false};
    }
    return {fixedText(movedUpToTail(rounded, rule.tail), tailPlaces(rule.tail)), false};
}

RuledPrice listedPrice(std::string_view source, const OptionsValues& settings) {
    if (!settings.adjustPrice) {
        // The source text goes through untouched, neither parsed nor rounded.
        return {std::string(source), false};
    }
    return ruledPrice(source,
                      {settings.pricePercent, settings.priceAmount,
                       priceDecimalPlaces(settings.priceDecimals).value_or(kMaxPriceDecimals),
                       settings.priceTail});
}

std::string adjustedPrice(std::string_view price, std::string_view percent, int decimals) {
    return ruledPrice(price, {percent, {}, decimals, PriceTail::None}).text;
}

}  // namespace quill
