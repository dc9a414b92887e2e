// Shift-JIS truncation and tokenising (double-byte characters whose trail byte
// looks like a lead byte or a backslash), thousands separators, decimals of a
// number text and the fixed-decimal formatter. Text is CP932 bytes, as the
// literals here compile to.

#include "app/TextHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(TruncateSjisString, CutsOnCharacterBoundaries)
{
    // n is a limit in bytes, not characters, so one double-byte character uses up two of it.
    struct Case {
        const char* name;
        const char* text;
        int n;
        const char* expected;
    };
    // ン is the bytes 83 93, and both values can be lead bytes. Cut at 2, "ンン" ends in 93, so a
    // check of the last kept byte alone would take it for half a character and drop it, leaving a
    // lone 83. Only a walk from the start of the text tells lead from trail. A lead byte left
    // without its trail byte goes too, so "あ" cut at 1 becomes empty.
    const Case cases[] = {
        {"inside a double-byte character", "あい", 3, "あ"},
        {"on the boundary", "あい", 4, "あい"},
        {"single bytes", "abc", 2, "ab"},
        {"shorter than n", "ab", 5, "ab"},
        {"after a single byte", "aあ", 2, "a"},
        {"trail byte in the lead range, cut after it", "ンン", 2, "ン"},
        {"trail byte in the lead range, cut inside", "ンン", 3, "ン"},
        {"trail byte 0x81", "メメ", 2, "メ"},
        {"one byte of a double-byte character", "あ", 1, ""},
        {"half-width katakana are single bytes", "ｱｲｳ", 2, "ｱｲ"},
        {"lone lead byte at the end", "ab\x82", 3, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        std::strcpy(buffer, c.text);
        // The cut is made in place, so each literal is first copied into a writable buffer.
        TruncateSjisString(buffer, c.n);
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST(ShortNameKeepingNumber, KeepsTheTrailingNumberAndWholeCharacters)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // The limit is 8 bytes, and the digits at the end are kept before the head. In "NO.12+5R10"
    // the number 10 takes two bytes and the head gets the other six, "NO.12+". In "測点測点ABC3" the
    // head may have seven, but the seventh would be half of 点, so the result is only seven bytes
    // long. Twelve digits alone keep their last eight. A text that does not end in a digit is
    // simply cut at the limit.
    const Case cases[] = {
        {"short enough", "NO.12", "NO.12"},
        {"exactly the length", "ABCDEFGH", "ABCDEFGH"},
        {"no number", "ABCDEFGHIJK", "ABCDEFGH"},
        {"the number stays", "NO.12+5R10", "NO.12+10"},
        {"a double-byte character before the number", "測点測点ABC3", "測点測3"},
        {"only digits", "123456789012", "56789012"},
        {"a cut double-byte character", "NO.1+2.5測点", "NO.1+2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortNameKeepingNumber(c.text, 8), c.expected);
    }
}

TEST(DropDoubleByteChars, KeepsTheSingleByteCharactersInOrder)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // A lead byte takes the next byte with it only if that byte can be a trail byte. After 82 a
    // blank cannot, so the 82 goes alone and the blank stays. Half-width katakana lie above 0x7F
    // but are single bytes, so a test of the high bit would wrongly drop them.
    const Case cases[] = {
        {"mixed", "AあBいC", "ABC"},
        {"trail bytes that look like letters or lead bytes", "ンメx", "x"},
        {"half-width katakana stay", "ｱ亜ｲ", "ｱｲ"},
        {"lone lead byte at the end", "ab\x82", "ab"},
        {"lead byte before a byte that cannot trail", "a\x82" " b", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        std::strcpy(buffer, c.text);
        DropDoubleByteChars(buffer);
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST(TruncateSjisCString, CutsTheStringAndIgnoresNoLength)
{
    CString text("あいう");
    // Byte 5 is the first half of う, so the cut falls back to 4 bytes.
    TruncateSjisCString(text, 5);
    EXPECT_EQ(text, "あい");
    // A length of 0 means no limit here and does not empty the string.
    TruncateSjisCString(text, 0);
    EXPECT_EQ(text, "あい");
}

TEST(NextMbcsToken, EmptyTokensAndDoubleByteDelimiterBytes)
{
    char text[] = "a,b,,c";
    // Passing a text starts a scan and passing nullptr goes on with it, so the calls depend on
    // their order, and a new text replaces the scan before it.
    EXPECT_STREQ(NextMbcsToken(text, ","), "a");
    EXPECT_STREQ(NextMbcsToken(nullptr, ","), "b");
    // Two delimiters side by side enclose an empty token, which strtok would skip.
    EXPECT_STREQ(NextMbcsToken(nullptr, ","), "");
    EXPECT_STREQ(NextMbcsToken(nullptr, ","), "c");
    EXPECT_EQ(NextMbcsToken(nullptr, ","), nullptr);
    // Once the text is used up, further calls keep returning null.
    EXPECT_EQ(NextMbcsToken(nullptr, ","), nullptr);

    char path[] = "aソ\\b";            // the trail byte of ソ is 0x5C, a backslash
    // The bytes are 61 83 5C 5C 62. The first 5C belongs to ソ and only the second one splits the
    // text.
    EXPECT_STREQ(NextMbcsToken(path, "\\"), "aソ");
    EXPECT_STREQ(NextMbcsToken(nullptr, "\\"), "b");
    EXPECT_EQ(NextMbcsToken(nullptr, "\\"), nullptr);

    char trailing[] = "x,";            // only the first delimiter character counts
    EXPECT_STREQ(NextMbcsToken(trailing, ",;"), "x");
    // A delimiter at the very end is followed by one empty token, and null comes only after that.
    EXPECT_STREQ(NextMbcsToken(nullptr, ",;"), "");
    EXPECT_EQ(NextMbcsToken(nullptr, ",;"), nullptr);
}

TEST(InsertThousandsSeparators, FirstRunOfDigits)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Groups of three are counted from the right end of the run, and a run ends at the first byte
    // that is no digit. So the decimals of "-1234567.891" stay as they are, and "12a345" has a run
    // of two digits, not one of five.
    const Case cases[] = {
        {"12345", "12,345"},
        {"x 1000000 y", "x 1,000,000 y"},
        {"5", "5"},
        {"123", "123"},
        {"1234", "1,234"},
        {"12a345", "12a345"},
        {"-1234567.891", "-1,234,567.891"},
        {"no digits", "no digits"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text grows inside its own buffer, so the caller has to provide the full
        // THOUSANDS_MAX_BYTES and not just the length of the text.
        char buffer[THOUSANDS_MAX_BYTES];
        std::strcpy(buffer, c.text);
        InsertThousandsSeparators(buffer);
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(InsertThousandsSeparators, ResultTooLongLeavesTheTextAsItWas)
{
    const std::string text = std::string(250, 'x') + "12345";   // 255 bytes; 256 with the separator
    // The spare 16 bytes keep a result that is one byte too long inside the array, where the
    // comparison below reports it.
    char buffer[THOUSANDS_MAX_BYTES + 16];
    std::strcpy(buffer, text.c_str());
    InsertThousandsSeparators(buffer);
    EXPECT_EQ(std::string(buffer), text);

    // The CString form is not bound to that buffer size: 304 characters become 305.
    CString long_text((std::string(300, 'y') + "1234").c_str());
    FormatWithSeparators(long_text);
    EXPECT_EQ(long_text, (std::string(300, 'y') + "1,234").c_str());
}

TEST(CountDecimals, SignificantDecimals)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Zeros at the end of the decimals do not count, so "1.500" has one decimal and "2.000" none.
    // The zeros of "100" are not decimals, as there is no point before them.
    const Case cases[] = {{"1.500", 1}, {"2.000", 0}, {"100", 0}, {"0.125", 3}, {"10.", 0}, {"", 0}, {"-3.40", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountDecimals(c.text), c.expected);
    }
}

TEST(FormatDecimalFast, FixedDecimalsAndRounding)
{
    struct Case {
        const char* name;
        int d;
        double x;
        const char* expected;
    };
    // Rounding is done on the value scaled by the decimals, halves away from zero. 0.125 with two
    // decimals is 12.5 and gives 13, where printf would write 0.12. The sign depends on the
    // rounded result: -0.004 scales to 0.4 and becomes a plain zero, while -0.005 reaches one unit
    // and keeps its minus. NaN is written as zero.
    const Case cases[] = {
        {"two decimals", 2, 3.14159, "3.14"},
        {"rounds to zero: no sign", 2, -0.004, "0.00"},
        {"rounds to one unit: sign kept", 2, -0.005, "-0.01"},
        {"trailing zero", 2, 0.5, "0.50"},
        {"no decimals rounds half up", 0, 1234.5, "1235"},
        {"half away from zero", 2, 0.125, "0.13"},
        {"negative", 3, -12.3456, "-12.346"},
        {"zero", 0, 0.0, "0"},
        {"six decimals", 6, 1.0, "1.000000"},
        {"large negative elevation", 3, -100000.0, "-100000.000"},
        {"coordinate", 4, 123456789.1234, "123456789.1234"},
        {"not a number", 2, std::numeric_limits<double>::quiet_NaN(), "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[FORMAT_DECIMAL_MAX_BYTES];
        const int n = FormatDecimalFast(buffer, c.d, c.x);
        EXPECT_STREQ(buffer, c.expected);
        // The return value is the length without the closing zero byte.
        EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)));
    }
}

TEST(FormatDecimalFast, AgreesWithPrintfAwayFromHalves)
{
    // printf rounds the exact binary value; the two may differ only where the
    // scaled value lies within rounding noise of a half unit.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // 7 and 13 have no common factor, so every 91 rounds pair each number of decimals, 0 to 6,
    // with each scale from 1 to 1e12.
    for (int i = 0; i < 20000; ++i) {
        const int d = i % 7;
        const double x = unit(rng) * std::pow(10.0, i % 13);
        char fast[FORMAT_DECIMAL_MAX_BYTES], reference[64];
        FormatDecimalFast(fast, d, x);
        std::snprintf(reference, sizeof(reference), "%.*f", d, x);
        // A text made only of '-', '0' and '.' is a zero. printf writes "-0.00" where the
        // formatter leaves out the sign, so the reference is printed again from 0.0.
        if (std::strcmp(reference, "-0") == 0 || std::strspn(reference, "-0.") == std::strlen(reference))
            std::snprintf(reference, sizeof(reference), "%.*f", d, 0.0);
        if (std::strcmp(fast, reference) == 0) continue;
        // Scaling moves the last printed decimal to the units, so a half shows as a fraction of
        // 0.5: 0.125 with two decimals gives 12.5.
        const double scaled = std::fabs(x) * std::pow(10.0, d);
        EXPECT_NEAR(scaled - std::floor(scaled), 0.5, 1e-6 * std::max(1.0, scaled)) << x << " " << d << " " << fast;
    }
}

TEST(FormatDecimalFast, HugeValuesStayDigitsWithinTheBuffer)
{
    // With two decimals even 1e23 scales to 1e25, far beyond a 64-bit integer, and 1e300 written
    // out would need 301 digits.
    for (double x : {1e23, 5e25, -1e300, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(x);
        char buffer[FORMAT_DECIMAL_MAX_BYTES + 8];
        // The filler is neither digit, point nor sign, so a byte counted in n but never written
        // fails the check below.
        std::memset(buffer, '#', sizeof(buffer));
        const int n = FormatDecimalFast(buffer, 2, x);
        // This has to stop the test, because n is used as an index next.
        ASSERT_LT(n, FORMAT_DECIMAL_MAX_BYTES);
        EXPECT_EQ(buffer[n], '\0');
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE((buffer[i] >= '0' && buffer[i] <= '9') || buffer[i] == '.' || buffer[i] == '-') << i;
    }
}

// The same double as printing and reading back, bit for bit: random values at
// every scale, exact halves (ties to the even digit), values a hair from a half,
// signed zeros and values beyond the fast path.
TEST(RoundAsPrinted, GivesTheDoubleThatPrintingAndReadingBackGives)
{
    auto printed = [](double x, int d) {
        // 1e300 with six decimals takes 308 characters, which fit.
        char text[400];
        std::snprintf(text, sizeof(text), "%.*f", d, x);
        return std::strtod(text, nullptr);
    };
    // The bytes are compared because == takes 0.0 and -0.0 as equal.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // 1.0625 is exact in binary, so with three decimals it is a true tie and goes to the even
    // 1.062. Its upper neighbour must give 1.063 and its lower one 1.062.
    std::vector<double> values = {0.0, -0.0, 0.0005, -0.0005, 1.0625, 2.5, 3.5, -2.5, 1.0005, 0.0004999,
                                  1e15, -3e14, 123456.0625, std::nextafter(1.0625, 2.0), std::nextafter(1.0625, 0.0),
                                  std::numeric_limits<double>::infinity(), 1e300};
    for (int i = 0; i < 200000; ++i) values.push_back(unit(rng) * std::pow(10.0, i % 16 - 4));
    // An odd number divided by 2^k has exactly k decimals, the last one a 5, so it is a tie when
    // k-1 decimals are asked: 17/16 = 1.0625 with three.
    for (int i = 0; i < 20000; ++i) values.push_back(std::ldexp(static_cast<double>(rng() % 100000), -(i % 12)));
    for (double x : values) {
        for (int d = 0; d <= 6; ++d) {
            const double want = printed(x, d), got = RoundAsPrinted(x, d);
            ASSERT_TRUE(same(got, want)) << x << " d=" << d << " got " << got << " want " << want;
        }
    }
}

// The asked decimals when they read back as the value, else the fewest that do:
// what a file holds reads back as what the program held.
TEST(ExactDecimalText, AskedDecimalsOnlyWhenTheyReadBack)
{
    struct Case {
        const char* name;
        double x;
        int d;
        const char* want;
    };
    // The asked decimals are a minimum. 100.0625 with three would read back as 100.062, so a
    // fourth is added; 9.9996 with three would even become 10.000. 100.25 needs only two and is
    // still padded to three.
    const Case kCases[] = {
        {"three decimals hold it", 100.25, 3, "100.250"},
        {"a whole number", 10.0, 3, "10.000"},
        {"negative", -2.5, 3, "-2.500"},
        {"a level between millimetres", 100.0625, 3, "100.0625"},
        {"just below a whole pitch", 9.9996, 3, "9.9996"},
        {"a scale below the fifth decimal", 4e-6, 5, "0.000004"},
        {"seven decimals of a rotation", 12.3456789, 7, "12.3456789"},
        {"a rotation with more", 12.34567891, 7, "12.34567891"},
        {"no decimals asked", 7.5, 0, "7.5"},
        {"large coordinates", 123456789.0125, 3, "123456789.0125"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string text = ExactDecimalText(c.x, c.d);
        EXPECT_EQ(text, c.want);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.x);
    }
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = unit(rng) * std::pow(10.0, i % 14 - 6);
        const std::string text = ExactDecimalText(x, 3);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
        // Very small values too are written as plain decimals, never with an exponent.
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    }
}

// In a fixed column: right-aligned, the extra decimals only as far as leave a
// blank before the number, a number too wide with the asked decimals as before.
TEST(ExactDecimalColumn, ExtraDecimalsStayInsideTheColumn)
{
    struct Case {
        const char* name;
        double x;
        const char* want;
    };
    // The column is 15 wide with three decimals asked. 123456.7891234 takes 14 and leaves the one
    // blank. 0.1 + 0.2 would need 17 decimals to read back, so it is cut to the 12 that fit. The
    // asked three are never cut: the negative number fills the column without a blank, and the
    // last one runs to 16 characters.
    const Case kCases[] = {
        {"three decimals hold it", 1.5, "          1.500"},
        {"more decimals fit", 1000.00049, "     1000.00049"},
        {"a long coordinate that fits", 123456.7891234, " 123456.7891234"},
        {"cut to the column with a blank", 0.1 + 0.2, " 0.300000000000"},
        {"as wide as the column", -1234567890.123, "-1234567890.123"},
        {"wider than the column", 123456789012.5, "123456789012.500"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExactDecimalColumn(c.x, 3, 15), c.want);
    }
}

// A number in a fixed column: as "%*.*f" writes it, refused when it is no
// number or wider than the column, or than the most columns a last field may take.
TEST(FixedColumn, FitsOrSaysItDoesNot)
{
    struct Case {
        const char* name;
        double x;
        // The widest text accepted; 0 leaves the column width itself as the limit.
        int most;
        const char* want;
        bool fits;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The column is 10 wide with three decimals. 1234567.891 takes 11 characters, so it is refused
    // unless most allows 11. The text is filled in even when the answer is false, and infinity is
    // refused although "inf" would fit.
    const Case kCases[] = {
        {"padded", 1.5, 0, "     1.500", true},
        {"a zero without its sign", -0.0004, 0, "     0.000", true},
        {"as wide as the column", -12345.678, 0, "-12345.678", true},
        {"one wider", 1234567.891, 0, "1234567.891", false},
        {"one wider inside the most", 1234567.891, 11, "1234567.891", true},
        {"wider than the most", 12345678.91, 11, "12345678.910", false},
        {"infinite", inf, 0, "       inf", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string text;
        EXPECT_EQ(FixedColumn(c.x, 10, 3, &text, c.most), c.fits);
        EXPECT_EQ(text, c.want);
    }
    std::string text;
    EXPECT_FALSE(FixedColumn(std::nan(""), 10, 3, &text));
}

} // namespace
