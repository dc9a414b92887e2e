// The number a typed text begins with, for edits that show the value taken
// again: a decimal number or 0, never NaN, an infinity or a hexadecimal value.

#include "ui/DlgNumbers.h"

#include <gtest/gtest.h>

TEST(TypedNumber, ReadsTheDecimalNumberATextBeginsWith)
{
    const struct {
        const char* typed;
        double value;
    } cases[] = {
        {"12.5", 12.5},  {"  -1.5e2abc", -150.0}, {"+.5", 0.5},  {"5.", 5.0},   {"12,5", 12.0},
        {"3e", 3.0},     {"abc", 0.0},           {"", 0.0},     {"-", 0.0},    {".", 0.0},
        {"nan", 0.0},    {"-inf", 0.0},          {"infinity", 0.0}, {"1e400", 0.0}, {"0x10", 0.0},
        {"1e-400", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypedNumber(c.typed), c.value);
    }
}

// A scale edit labelled "1/" takes the denominator, also when the whole scale
// is typed: "1:500" reads 500, not the 1 before the colon.
TEST(TypedNumber, ScaleReadsTheDenominator)
{
    const struct {
        const char* typed;
        int32_t value;
    } cases[] = {
        {"500", 500}, {" 1:500", 500}, {"1/2500", 2500}, {"1 : 1000", 1000}, {"1", 1},
        {"1:", 0},    {"2:500", 2},    {"abc", 0},       {"", 0},            {"500x", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypedScale(c.typed), c.value);
    }
}
