// The price and stock settings a run writes into every row, refused at the start when they
// are not numbers the run reads the way the user meant.

#include "settings/run_settings_check.h"

#include <gtest/gtest.h>

#include <span>

#include "common/gbk_text.h"
#include "settings/price_decimals.h"

namespace quill {
namespace {

TEST(RunSettingsCheck, PricePercentAndStockNumber) {
    struct Case {
        const char* typed;  // UTF-8
        bool percentAccepted;
        bool stockAccepted;
    };
    const Case cases[] = {
        {"120", true, true},        {"  95  ", true, true},
        {"　120　", true, true},  // full-width spaces, as a Chinese input method types them
        {"95.5", true, false},      {"95.", true, false},
        {".5", true, false},        {"0120", true, true},
        {"999999.99", true, false}, {"1000000", false, true},
        {"0", false, true},         {"0.00", false, false},
        {"000", false, true},       {"0.01", true, false},
        {"123456789", false, true}, {"1234567890", false, false},  // the stock's 10th digit
        {"", false, false},         {"   ", false, false},
        {".", false, false},        {"abc", false, false},
        {"-5", false, false},       {"+5", false, false},
        {"12abc", false, false},  // the run would read 12 and drop the rest
        {"1e3", false, false},    // the run would read 1
        {"1,5", false, false},      {"1.2.3", false, false},
        {"1 2", false, false},      {"\t5", false, false},
        {"１２０", false, false},  // full-width digits: the run reads no number in them
    };
    for (const Case& c : cases) {
        const std::string typed = utf8ToGbk(c.typed);
        auto refusal = [&](bool accepted, ProblemCode code) -> std::optional<Problem> {
            if (accepted) {
                return std::nullopt;
            }
            return Problem{code, typed};
        };
        OptionsValues price;
        price.adjustPrice = true;
        price.pricePercent = typed;
        EXPECT_EQ(checkRunSettings(price),
                  refusal(c.percentAccepted, ProblemCode::PricePercentInvalid))
            << "percent \"" << c.typed << "\"";

        OptionsValues stock;
        stock.overrideStock = true;
        stock.stockValue = typed;
        EXPECT_EQ(checkRunSettings(stock), refusal(c.stockAccepted, ProblemCode::StockValueInvalid))
            << "stock \"" << c.typed << "\"";

        // A setting that is off is not checked, whatever its box holds.
        OptionsValues off;
        off.pricePercent = typed;
        off.stockValue = typed;
        EXPECT_EQ(checkRunSettings(off), std::nullopt) << c.typed;
    }
}

TEST(RunSettingsCheck, WithBothOnBothAreChecked) {
    OptionsValues both;
    both.adjustPrice = true;
    both.pricePercent = "abc";
    both.overrideStock = true;
    both.stockValue = "-1";
    EXPECT_EQ(checkRunSettings(both), (Problem{ProblemCode::PricePercentInvalid, "abc"}));
    both.pricePercent = "110";
    EXPECT_EQ(checkRunSettings(both), (Problem{ProblemCode::StockValueInvalid, "-1"}));
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

TEST(RunSettingsCheck, AWindowsFolderMustBeAnAbsoluteWindowsPath) {
    OptionsValues values;
    values.referenceStyle = ReferenceStyle::WindowsFolder;
    values.referenceFolder = utf8ToGbk("淘宝");
    EXPECT_EQ(checkRunSettings(values),
              (Problem{ProblemCode::WindowsFolderInvalid, values.referenceFolder}));
    values.referenceFolder = utf8ToGbk("D:\\淘宝");
    EXPECT_EQ(checkRunSettings(values), std::nullopt);
    // The folder of another choice is kept for later, not checked.
    values.referenceStyle = ReferenceStyle::Wine;
    values.referenceFolder = "x";
    EXPECT_EQ(checkRunSettings(values), std::nullopt);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// The kept decimals: empty is the fen, a whole number is itself up to the fen, anything else
// is refused at the start while "价格调整" is on.
TEST(RunSettingsCheck, PriceDecimalsMustBeAWholeNumber) {
    struct Case {
        const char* typed;  // UTF-8
        std::optional<int> places;
    };
    const Case cases[] = {
        {"", 2},      {"  ", 2},   {"0", 0},   {"1", 1},   {"2", 2},    {" 1 ", 1},
        {"　0　", 0}, {"3", 2},    {"10", 2},  {"000", 0}, {"01", 1},   {"99999999999999999999", 2},
        {"1.5", {}},  {"2.0", {}}, {"-1", {}}, {"+1", {}}, {"abc", {}}, {"2位", {}},
        {"２", {}},  // a full-width digit
    };
    for (const Case& c : cases) {
        const std::string typed = utf8ToGbk(c.typed);
        EXPECT_EQ(priceDecimalPlaces(typed), c.places) << "\"" << c.typed << "\"";

        OptionsValues values;
        values.adjustPrice = true;
        values.pricePercent = "100";
        values.priceDecimals = typed;
        const std::optional<Problem> expected =
            c.places ? std::nullopt
                     : std::optional<Problem>(Problem{ProblemCode::PriceDecimalsInvalid, typed});
        EXPECT_EQ(checkRunSettings(values), expected) << "\"" << c.typed << "\"";

        values.adjustPrice = false;
        EXPECT_EQ(checkRunSettings(values), std::nullopt) << "off: " << c.typed;
    }
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// The amount added to prices may be negative or empty; anything the run would read otherwise
// than the user meant is refused while "价格调整" is on.
TEST(RunSettingsCheck, PriceAmountIsASignedNumberOrEmpty) {
    const char* const accepted[] = {
        "",    "   ", "5", "-5", "+5",     "-3.5",        ".5",
        "-.5", "5.",  "0", "-0", "　-5　", "99999999.99", "-099999999",
    };
    const char* const refused[] = {
        "100000000", "-100000000",  // beyond any marketplace price
        "abc",       "-",          "+", ".", "-.", "1e3", "5元", "--5", "- 5", "1,5", "5-", "1.2.3",
        "１",  // a full-width digit
    };
    for (const bool valid : {true, false}) {
        for (const char* utf8 : valid ? std::span<const char* const>(accepted)
                                      : std::span<const char* const>(refused)) {
            const std::string typed = utf8ToGbk(utf8);
            OptionsValues values;
            values.adjustPrice = true;
            values.pricePercent = "100";
            values.priceAmount = typed;
            const std::optional<Problem> expected =
                valid ? std::nullopt
                      : std::optional<Problem>(Problem{ProblemCode::PriceAmountInvalid, typed});
            EXPECT_EQ(checkRunSettings(values), expected) << "\"" << utf8 << "\"";

            values.adjustPrice = false;
            EXPECT_EQ(checkRunSettings(values), std::nullopt) << "off: " << utf8;
        }
    }
}

}  // namespace
}  // namespace quill
