#include "engine/price_adjustment.h"

#include <cstddef>
#include <vector>

#include "common/trim.h"

namespace quill {
namespace {

// A decimal number as its digits (most significant first) and how many of them are
// fraction digits.
struct DecimalNumber {
    bool negative = false;
    std::vector<int> digits;
    std::size_t scale = 0;
};

DecimalNumber leadingNumber(std::string_view text) {
    DecimalNumber number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        number.negative = text[i++] == '-';
    }
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number.digits.push_back(text[i++] - '0');
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number.digits.push_back(text[i++] - '0');
            ++number.scale;
        }
    }
    if (number.digits.empty()) {
        return {};
    }
    return number;
}

std::vector<int> product(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> result(a.size() + b.size(), 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        int carry = 0;
        for (std::size_t j = b.size(); j-- > 0;) {
            const int sum = result[i + j + 1] + a[i] * b[j] + carry;
            result[i + j + 1] = sum % 10;
            carry = sum / 10;
        }
        result[i] += carry;
    }
    return result;
}

void addOneAtEnd(std::vector<int>& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (++digits[i] < 10) {
            return;
        }
        digits[i] = 0;
    }
    digits.insert(digits.begin(), 1);
}

std::string shortestText(bool negative, std::vector<int> digits, std::size_t scale) {
    while (digits.size() <= scale) {
        digits.insert(digits.begin(), 0);
    }
    while (scale > 0 && digits.back() == 0) {
        digits.pop_back();
        --scale;
    }
    std::size_t first = 0;
    while (first + 1 < digits.size() - scale && digits[first] == 0) {
        ++first;
    }
    std::string text;
    for (std::size_t i = first; i < digits.size(); ++i) {
        if (i == digits.size() - scale) {
            text += '.';
        }
        text += static_cast<char>('0' + digits[i]);
    }
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    return negative && !zero ? "-" + text : text;
}

}  // namespace

std::string adjustedPrice(std::string_view price, std::string_view percent, int decimals) {
    const DecimalNumber p = leadingNumber(price);
    const DecimalNumber q = leadingNumber(trimSpaces(percent));
    if (p.digits.empty() || q.digits.empty()) {
        return "0";
    }
    std::vector<int> digits = product(p.digits, q.digits);
    std::size_t scale = p.scale + q.scale + 2;  // the "/ 100"
    while (digits.size() <= scale) {
        digits.insert(digits.begin(), 0);
    }
    const std::size_t kept = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
    if (scale > kept) {
        const std::size_t dropped = scale - kept;
        const bool up = digits[digits.size() - dropped] >= 5;
        digits.resize(digits.size() - dropped);
        if (up) {
            addOneAtEnd(digits);
        }
        scale = kept;
    }
    return shortestText(p.negative != q.negative, std::move(digits), scale);
}

}  // namespace quill
