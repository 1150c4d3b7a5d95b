/*
 * Does price arithmetic on vectors of decimal digits, so no binary rounding creeps in.
 * leadingDecimal turns text into sign, digits and scale; product and sum combine such numbers
 * exactly; roundedHalfUp, fixedText and shortestText bring them to a chosen precision and back to
 * text. Results in between may carry leading zeros or a negative zero, which are dropped when the
 * text is made.
 */
#include "engine/decimal_number.h"

#include <algorithm>
#include <utility>

namespace quill {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Both magnitudes with the same scale and the same number of digits.
void align(DecimalNumber& a, DecimalNumber& b) {
    const std::size_t scale = std::max(a.scale, b.scale);
    for (DecimalNumber* n : {&a, &b}) {
        // 12.5 and 3.25 become 12.50 and 3.25 here, then 12.50 and 03.25 in the loop below.
        n->digits.resize(n->digits.size() + scale - n->scale, 0);
        n->scale = scale;
    }
    for (DecimalNumber* n : {&a, &b}) {
        const std::size_t size = std::max(a.digits.size(), b.digits.size());
        n->digits.insert(n->digits.begin(), size - n->digits.size(), 0);
    }
}

// At least one whole digit.
void padWhole(DecimalNumber& n) {
    // Text such as .5 is held as one digit with scale 1; a 0 put in front makes it 0.5.
    if (n.digits.size() <= n.scale) {
        n.digits.insert(n.digits.begin(), n.scale + 1 - n.digits.size(), 0);
    }
}

void addOneAtEnd(std::vector<int>& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (++digits[i] < 10) {
            return;
        }
        digits[i] = 0;
    }
    // Reached only when no digit was below 9: 99 becomes 100.
    digits.insert(digits.begin(), 1);
}

}  // namespace

std::optional<DecimalNumber> leadingDecimal(std::string_view text) {
    DecimalNumber number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        number.negative = text[i++] == '-';
    }
    while (i < text.size() && isDigit(text[i])) {
        number.digits.push_back(text[i++] - '0');
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            number.digits.push_back(text[i++] - '0');
            ++number.scale;
        }
    }
    // A lone sign or point leaves no digits and counts as no number. Whatever follows a number is
    // ignored, so 12.5abc gives 12.5.
    if (number.digits.empty()) {
        return std::nullopt;
    }
    return number;
}

DecimalNumber product(const DecimalNumber& a, const DecimalNumber& b) {
    DecimalNumber result{a.negative != b.negative,
                         std::vector<int>(a.digits.size() + b.digits.size(), 0), a.scale + b.scale};
    for (std::size_t i = a.digits.size(); i-- > 0;) {
        int carry = 0;
        for (std::size_t j = b.digits.size(); j-- > 0;) {
            // At most 9 + 9 * 9 + 9 = 99, so the carry stays a single digit. For 1.5 times 0.5 the
            // digits come out as 0075 with scale 2, which is 0.75.
            const int digit = result.digits[i + j + 1] + a.digits[i] * b.digits[j] + carry;
            result.digits[i + j + 1] = digit % 10;
            carry = digit / 10;
        }
        result.digits[i] += carry;
    }
    return result;
}

DecimalNumber sum(const DecimalNumber& a, const DecimalNumber& b) {
    DecimalNumber x = a;
    DecimalNumber y = b;
    align(x, y);
    // Comparing the vectors compares the magnitudes only because align made them equally long.
    if (x.negative != y.negative && x.digits < y.digits) {
        std::swap(x, y);  // the larger magnitude first: its sign is the difference's
    }
    DecimalNumber result{x.negative, std::vector<int>(x.digits.size(), 0), x.scale};
    const int sign = x.negative == y.negative ? 1 : -1;
    int carry = 0;
    for (std::size_t i = x.digits.size(); i-- > 0;) {
        int digit = x.digits[i] + sign * y.digits[i] + carry;
        // A negative digit borrows from the next place: 2 - 5 is -3, giving 7 and a carry of -1.
        // With the larger magnitude on top, no borrow is left at the end.
        carry = digit < 0 ? -1 : digit / 10;
        result.digits[i] = (digit + 10) % 10;
    }
    if (carry > 0) {
        result.digits.insert(result.digits.begin(), carry);
    }
    return result;
}

DecimalNumber roundedHalfUp(DecimalNumber number, std::size_t places) {
    if (number.scale <= places) {
        return number;
    }
    const std::size_t dropped = number.scale - places;
    // With a whole digit present, the index below stays in range and at least one digit survives
    // the cut, even for .05 rounded to 0 places.
    padWhole(number);
    const bool up = number.digits[number.digits.size() - dropped] >= 5;
    number.digits.resize(number.digits.size() - dropped);
    number.scale = places;
    if (up) {
        addOneAtEnd(number.digits);
    }
    return number;
}

bool isZero(const DecimalNumber& number) {
    return std::all_of(number.digits.begin(), number.digits.end(), [](int d) { return d == 0; });
}

std::string fixedText(const DecimalNumber& number, std::size_t places) {
    DecimalNumber n = roundedHalfUp(number, places);
    n.digits.resize(n.digits.size() + places - n.scale, 0);
    n.scale = places;
    padWhole(n);
    std::size_t first = 0;
    while (first + 1 < n.digits.size() - places && n.digits[first] == 0) {
        ++first;
    }
    // The sign is tested after rounding: -0.004 with two places gives 0.00.
    std::string text = n.negative && !isZero(n) ? "-" : "";
    for (std::size_t i = first; i < n.digits.size(); ++i) {
        // With places 0 this index is never reached, so a whole number gets no point.
        if (i == n.digits.size() - places) {
            text += '.';
        }
        text += static_cast<char>('0' + n.digits[i]);
    }
    return text;
}

std::string shortestText(const DecimalNumber& number) {
    DecimalNumber n = number;
    padWhole(n);
    // The scale check keeps the zeros of whole numbers: 120 stays 120, while 118.80 becomes 118.8.
    while (n.scale > 0 && n.digits.back() == 0) {
        n.digits.pop_back();
        --n.scale;
    }
    return fixedText(n, n.scale);
}

}  // namespace quill
