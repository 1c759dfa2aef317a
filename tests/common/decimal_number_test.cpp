// The reader of numeric fields: decimal numbers only, whatever else a field holds.
#include "decimal_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace {

// One field and the exact double expected from it. The text is a string_view, so a case can hold a
// NUL byte in its middle.
struct reading {
    std::string_view text;
    double value;
};

TEST(DecimalNumber, ReadsTheDecimalNumberAFieldBeginsWith) {
    // The longest decimal prefix counts: "1e", "1e+" and "3eK" have no exponent digits, so the
    // number ends before the e and gives 1, 1 and 3. "0x10K" ends at the x and gives 0.
    const reading cases[] = {
        {"   304K", 304},
        {"  12", 12},
        {"12.5", 12.5},
        {" 5.8", 5.8},
        {"-5K", -5},
        {"+7", 7},
        {"\t\n 42", 42},
        {".5", 0.5},
        {"5.", 5},
        {"-.25", -0.25},
        {"1e3K", 1000},
        {"2E-1", 0.2},
        {"1.5e+2x", 150},
        {"1e", 1},
        {"1e+", 1},
        {"3eK", 3},
        {"1e300K", 1e300},
        {"0x10K", 0},
        {"0x10", 0},
        {"  -infK", 0},
        {"nanK", 0},
        {"inf", 0},
        {"INFINITY", 0},
        {"", 0},
        {"    ", 0},
        {"-", 0},
        {"+", 0},
        {".", 0},
        {"-.", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"K304", 0},
        {"12 34", 12},
        {"1.2.3", 1.2},
        {"0.1", 0.1},
        {"9999999", 9999999},
        {"1234567890123456789", 1234567890123456789.0},
        {"0.30000000000000004", 0.30000000000000004},
        {std::string_view("7\0"
                          "9",
                          3),
         7},
    };
    for (const reading& c : cases) {
        EXPECT_EQ(decimal_number::read(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(DecimalNumber, AnOverflowingExponentIsInfiniteAndNothingIsNaN) {
    EXPECT_EQ(decimal_number::read("1e999K"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(decimal_number::read(" -1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(decimal_number::read("1e-999"), 0.0);
    // "-0x" may give -0.0, since that compares equal to 0.0; the sign of zero has its own test
    // below.
    for (const std::string_view text : {"nan", "-nan", "NaN(1)", "0x1p3", "-0x", "e5"}) {
        EXPECT_FALSE(std::isnan(decimal_number::read(text))) << text;
        EXPECT_EQ(decimal_number::read(text), 0.0) << text;
    }
}

// The sign needs signbit, because -0.0 == 0.0 holds and EXPECT_EQ would pass for either.
TEST(DecimalNumber, NegativeZeroKeepsItsSign) {
    EXPECT_TRUE(std::signbit(decimal_number::read(" -0.0")));
    EXPECT_FALSE(std::signbit(decimal_number::read("  0.0")));
}

// vantor's -R and nethist's --rounded: the minutes of a call rounded up to the next whole minute.
TEST(DecimalNumber, RoundedUpAsVantorRoundsMinutes) {
    // The values are not simply the ceilings of the numbers: "-1.5" is expected as 1 and "1e2x" as
    // 2, where the ceilings would be -1 and 100.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12.0", 12}, {"12.1", 13}, {" 0.4", 1},   {" 0.0", 0}, {"  .0", 0},
                 {"-1.5", 1},  {"12.5", 13}, {"99.9", 100}, {"    ", 0}, {"  12", 12},
                 {" 9.9", 10}, {"+2.5", 3},  {"1e2x", 2},   {"0x10", 0}, {"-0.5", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(decimal_number::rounded_up(c.text), c.value) << '"' << c.text << '"';
    }
}

} // namespace
