// Adjusted prices are what a person gets on paper: rounded half-up at the kept decimals,
// never a binary fraction's neighbour.

#include "engine/price_adjustment.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"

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

namespace quill {
namespace {

// The whole rule: the amount is added before the rounding, the tail moves the rounded price up,
// and a price of 0 or less is refused before any tail could lift it.
TEST(PriceRule, PercentPlusAmountRoundedThenUpToTheTail) {
    constexpr PriceTail kNone = PriceTail::None;
    constexpr PriceTail kWhole = PriceTail::Whole;
    constexpr PriceTail kNine = PriceTail::Nine;
    constexpr PriceTail kNinetyNine = PriceTail::NinetyNine;
    struct Case {
        const char* source;
        const char* percent;
        const char* amount;
        int decimals;
        PriceTail tail;
        const char* price;
        bool refused;
    };
    const Case cases[] = {
        {"99", "120", "5", 2, kNone, "123.8", false},
        {"99", "120", "-5.5", 2, kNone, "113.3", false},
        {"99", "120", " +5 ", 2, kNone, "123.8", false},
        {"99", "120", "", 2, kNone, "118.8", false},
        {"10.004", "100", "0.001", 2, kNone, "10.01", false},  // rounded once, after the sum
        {"10.5yuan", "200", "3", 2, kNone, "24", false},
        // Refused below a fen; the text is what the rule made.
        {"10", "100", "-10", 2, kNone, "0", true},
        {"10", "100", "-10.01", 2, kNone, "-0.01", true},
        {"10", "100", "-9.99", 2, kNone, "0.01", false},
        {"10", "100", "-9.995", 2, kNone, "0.01", false},  // 0.005 rounds up to a fen
        {"10", "100", "-9.99", 2, kWhole, "1", false},
        {"10", "100", "-9.996", 2, kWhole, "0", true},  // 0.004: no tail lifts it
        {"10", "100", "-9.6", 0, kNone, "0", true},     // 0.4 kept to whole yuan
        {"10", "100", "-9.6", 0, kWhole, "0", true},
        {"10", "100", "-9.6", 0, kNine, "0", true},
        {"10", "100", "-9.5", 0, kNone, "1", false},
        {"10", "100", "-20", 2, kNinetyNine, "-10", true},
        // 取整: up to a whole yuan, no point.
        {"118.2", "100", "", 2, kWhole, "119", false},
        {"118", "100", "", 2, kWhole, "118", false},
        {"118.01", "100", "", 2, kWhole, "119", false},
        {"118.004", "100", "", 2, kWhole, "118", false},  // rounded to 118 first
        {"0.5", "100", "", 2, kWhole, "1", false},
        // 尾数.9: up to the next price ending in .9, one decimal.
        {"118.2", "100", "", 2, kNine, "118.9", false},
        {"118.95", "100", "", 2, kNine, "119.9", false},
        {"118.9", "100", "", 2, kNine, "118.9", false},
        {"118.91", "100", "", 2, kNine, "119.9", false},
        {"118", "100", "", 2, kNine, "118.9", false},
        {"99", "120", "", 2, kNine, "118.9", false},
        {"100", "100", "-0.5", 2, kNine, "99.9", false},
        {"118.96", "100", "", 1, kNine, "119.9", false},  // 119.0 kept to one decimal
        {"0.01", "100", "", 2, kNine, "0.9", false},
        // 尾数.99: two decimals.
        {"118.2", "100", "", 2, kNinetyNine, "118.99", false},
        {"118.99", "100", "", 2, kNinetyNine, "118.99", false},
        {"118.994", "100", "", 2, kNinetyNine, "118.99", false},
        {"118.995", "100", "", 2, kNinetyNine, "119.99", false},  // 119.00 after rounding
        {"119", "100", "", 2, kNinetyNine, "119.99", false},
        {"118.2", "100", "", 0, kNinetyNine, "118.99", false},
        {"99999999.99", "999999.99", "99999999.99", 2, kNinetyNine, "1000099989899.99", false},
    };
    for (const Case& c : cases) {
        const RuledPrice ruled = ruledPrice(c.source, {c.percent, c.amount, c.decimals, c.tail});
        EXPECT_EQ(ruled.text, c.price)
            << c.source << " × " << c.percent << " % + " << c.amount << " to " << c.decimals
            << ", tail " << static_cast<int>(c.tail);
        EXPECT_EQ(ruled.refused, c.refused) << c.source << " + " << c.amount;
    }
}

// What a copy lists: the source untouched without "价格调整", else the rule with the page's
// boxes as the start accepted them.
TEST(PriceRule, ListedPriceFollowsTheSettings) {
    OptionsValues settings;
    settings.pricePercent = "120";
    settings.priceAmount = "-200";
    EXPECT_EQ(listedPrice("10.005", settings).text, "10.005");
    EXPECT_FALSE(listedPrice("0", settings).refused) << "off: the source stands";

    settings.adjustPrice = true;
    settings.priceDecimals = "";  // the fen
    settings.priceAmount = utf8ToGbk("　-1.5 ");
    EXPECT_EQ(listedPrice("99", settings).text, "117.3");
    settings.priceDecimals = "0";
    EXPECT_EQ(listedPrice("99", settings).text, "117");
    settings.priceTail = PriceTail::NinetyNine;
    EXPECT_EQ(listedPrice("99", settings).text, "117.99");
    EXPECT_FALSE(listedPrice("99", settings).refused);
    EXPECT_TRUE(listedPrice("1", settings).refused);
}

}  // namespace
}  // namespace quill
