// Adjusted prices are what a person gets on paper: rounded half-up at the kept decimals,
// never a binary fraction's neighbour.

#include "engine/price_adjustment.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(PriceAdjustment, PercentTimesPriceRoundedHalfUpToTheKeptDecimals) {
    struct Case {
        const char* price;
        const char* percent;
        int decimals;
        const char* adjusted;
    };
    const Case cases[] = {
        // The seller's report: 95.5 % gave four and five decimals.
        {"139.84", "95.5", 2, "133.55"},  // 133.5472
        {"484.37", "95.5", 2, "462.57"},  // 462.57335
        {"28.2", "95.5", 2, "26.93"},     // 26.931
        {"392.81", "95.5", 2, "375.13"},  // 375.13355
        {"392.81", "95.5", 1, "375.1"},
        {"392.81", "95.5", 0, "375"},
        // Half-way: a double holds 10.005 and 1.005 a little below, 2.675 too.
        {"10.005", "100", 2, "10.01"},
        {"1.005", "100", 2, "1.01"},
        {"2.675", "100", 2, "2.68"},
        {"0.05", "100", 1, "0.1"},
        {"99.5", "100", 0, "100"},
        {"9.995", "100", 2, "10"},   // the carry runs into the whole yuan
        {"10.5", "95", 0, "10"},     // 9.975
        {"1.445", "100", 1, "1.4"},  // decided by the first dropped digit, not in two steps
        {"19.99", "33.3333", 2, "6.66"},
        // The shortest form, as before.
        {"99.00", "120", 2, "118.8"},
        {"10", "120", 2, "12"},
        {"15.50", "100", 2, "15.5"},
        {"0.1", "300", 2, "0.3"},
        {".5", ".5", 2, "0"},
        {"12345678.9", "100", 2, "12345678.9"},
        {"99999999.99", "999999.99", 2, "999999989900"},  // the largest the start accepts
        // Leading numbers; no number reads as 0.
        {"abc", "120", 2, "0"},
        {"10", "x", 2, "0"},
        {"10.5yuan", "200", 2, "21"},
        {"", "100", 2, "0"},
        {"10", " 150 ", 2, "15"},
        {"-10.005", "100", 2, "-10.01"},
        {"-0.001", "100", 2, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adjustedPrice(c.price, c.percent, c.decimals), c.adjusted)
            << c.price << " × " << c.percent << " % to " << c.decimals;
    }
}

}  // namespace
}  // namespace quill
