// Line codes: the code arithmetic as tables (increments through numbers, then
// letters; values that order codes and read back). No window.

#include "points/LineCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// ---- Code arithmetic ------------------------------------------------------------------------

TEST(LineCode, IncrementsThroughNumbersThenLetters)
{
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"009", "010"}, {"997", "998"}, {"998", "0AA"}, {"0AZ", "0Aa"}, {"0Az", "0BA"},
        {"0zz", "1AA"}, {"9zz", "0AA"}, {"1A ", "1AA"}, {"AB1", "AB1"}, {"  7", "008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        char code[LINE_CODE_BYTES];
        std::memcpy(code, c.from, LINE_CODE_BYTES);
        IncrementLineCode(code);
        EXPECT_STREQ(code, c.to);
    }
}

TEST(LineCode, ParsesNumbersAndPacksLetters)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"012", 12},
        {" 12", 12},
        {"0AB", 0x30 * 65536 + 0x41 * 256 + 0x42},
        {"AB1", 0},
        {"01", 0},
        {"0123", 123},      // read as atoi reads it
        {"  5x", 5},
        {"0999999999999", INT32_MAX},   // more digits than a value holds
        {"015W002", 15},    // a head's width counts as its value
        {"003.004", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLineCode(c.text), c.value);
    }
    // Every code above 998 orders above every number and reads back as itself.
    char code[LINE_CODE_BYTES] = "998";
    int32_t last = ParseLineCode(code);
    for (int i = 0; i < 300; ++i) {
        IncrementLineCode(code);
        const int32_t v = ParseLineCode(code);
        ASSERT_GT(v, last) << code;
        char back[LINE_CODE_BYTES];
        LineCodeOfValue(v, back);
        ASSERT_STREQ(back, code);
        last = v;
    }
}

} // namespace
