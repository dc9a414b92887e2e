// The byte layouts of the document files without globals or windows: the number
// field reader, the point line in both directions (values as wide as their columns,
// hand-made lines), the read protocol of the point text, the outline list, TIN
// line ranges, coordinate lines and the backup settings text. In-memory streams.

#include "app/DocFileFormats.h"
#include "tests/support/BadFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A read-only stream over bytes (not empty).
class MemFile {
public:
    explicit MemFile(std::string bytes) : m_bytes(std::move(bytes))
    {
        // The stream reads straight from the string's buffer, so the string must not change while
        // the stream is open. An empty buffer is avoided because fmemopen may refuse a size of 0.
        m_fp = fmemopen(m_bytes.data(), m_bytes.size(), "rb");
    }
    ~MemFile()
    {
        if (m_fp) std::fclose(m_fp);
    }
    FILE* get() const { return m_fp; }

private:
    // Owns the bytes under the stream. The destructor body closes m_fp before the members are
    // destroyed, so the buffer outlives its reader.
    std::string m_bytes;
    FILE* m_fp = nullptr;
};

// Starts from a zeroed record, so fields that are not passed are 0. The flags are narrowed to
// their stored types: flag2 is one byte and holds at most 255, the other two have 16 bits.
stRndPoint Point(const char* name, double x, double y, double z, int flag1 = 0, int flag2 = 0, int flag3 = 0)
{
    stRndPoint p{};
    std::strncpy(p.name, name, RND_NAME_BYTES);
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.flag1 = static_cast<int16_t>(flag1);
    p.flag2 = static_cast<uint8_t>(flag2);
    p.flag3 = static_cast<int16_t>(flag3);
    return p;
}

// Returns the line at its full fixed length with its CR LF. The length is given explicitly, so
// nothing depends on a terminating NUL. A caller that expects a refusal passes exact to learn
// whether every value fitted.
std::string Line(const stRndPoint& p, bool* exact = nullptr)
{
    char line[RND_LINE_BYTES];
    const bool ok = FormatRndLine(&p, line);
    if (exact) *exact = ok;
    return std::string(line, RND_LINE_BYTES);
}

// The result of ParseRndLine is dropped here, so this helper is meant for lines that are known to
// be points. Tests of refused lines call the parser themselves.
stRndPoint Parse(const std::string& line)
{
    stRndPoint p;
    std::memset(&p, 0x5A, sizeof(p));   // stale bytes that a read must not keep
    ParseRndLine(line.data(), line.size(), &p);
    return p;
}

// Columns 0..n-1 of a hand-made line, blanks where nothing is placed.
std::string Columns(std::initializer_list<std::pair<int, const char*>> parts)
{
    std::string line;
    for (const auto& [col, text] : parts) {
        // The line is padded with blanks up to the column first, because replace throws for a
        // position beyond the end. Text that runs past the end lengthens the line, and a later
        // part overwrites an earlier one where they overlap.
        if (line.size() < static_cast<size_t>(col)) line.resize(static_cast<size_t>(col), ' ');
        line.replace(static_cast<size_t>(col), std::strlen(text), text);
    }
    return line;
}

// Only the first header line varies, since it is the one that can hold the zone, as in "BL 9". The
// other lines are asterisks, up to RND_HEADER_LINES in all.
std::string Header(const char* first = "********************")
{
    std::string h = std::string(first) + "\r\n";
    for (int i = 1; i < RND_HEADER_LINES; ++i) h += "********************\r\n";
    return h;
}

// Point i has X = i, Y = 2i and Z = 0.5i, so point 3 is (3, 6, 1.5), the 1.5 that several tests
// look for. The CR LF from Line is cut off and eol put in its place, which gives the same points
// with other line ends.
std::string PointLines(int count, const char* eol = "\r\n")
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "P%d", i);
        text += Line(Point(name, i, 2.0 * i, 0.5 * i)).substr(0, RND_LINE_CHARS) + eol;
    }
    return text;
}

// A point text read with room for capacity points.
struct TextRead {
    bool whole = false;
    stRndReadCount pair;
    // A value that is no zone: if it is still -7 after the read, the header held no zone and the
    // reader left the caller's value alone.
    int32_t zone = -7;
    std::vector<stRndPoint> dest;
};

TextRead ReadText(const std::string& text, int32_t capacity)
{
    MemFile file(text);
    TextRead r;
    // Two more than the capacity: a full read stores capacity + 1 points and then the end mark, so
    // capacity 10 needs elements 0 to 11.
    r.dest.resize(static_cast<size_t>(capacity) + 2);
    r.whole = ReadRndLines(file.get(), &r.pair, &r.zone, capacity, r.dest.data());
    return r;
}

} // namespace

// ---- Number parsers ------------------------------------------------------------------

// Every kind of field that is no number, and the numbers at the edges of a
// double, through the one field reader.
TEST(NumberParsers, NumberFieldsAreWholeFiniteAndInRange)
{
    struct Case {
        const char* field;
        eNumberFault fault;
        double value;
    };
    // The two ends of the range differ: 1e-400 is too small for a double and is accepted as 0,
    // while 1e400 is too large and is refused as not finite. Blanks and tabs around a number are
    // allowed, but not inside it. The field "3O0.00000" has a letter O among its digits.
    const Case cases[] = {
        {"12.5", NUMBER_OK, 12.5},
        {" \t-0.25\t ", NUMBER_OK, -0.25},
        {"+7", NUMBER_OK, 7.0},
        {".5", NUMBER_OK, 0.5},
        {"3.", NUMBER_OK, 3.0},
        {"-1.5E+02", NUMBER_OK, -150.0},
        {"2.e1", NUMBER_OK, 20.0},
        {"1e-400", NUMBER_OK, 0.0},
        {"1.7976931348623157e308", NUMBER_OK, 1.7976931348623157e308},
        {"", NUMBER_EMPTY, 0},
        {" \t ", NUMBER_EMPTY, 0},
        {"12abc", NUMBER_NOT_NUMBER, 0},
        {"12,5", NUMBER_NOT_NUMBER, 0},
        {"3O0.00000", NUMBER_NOT_NUMBER, 0},
        {"\x82\x50\x82\x51", NUMBER_NOT_NUMBER, 0},   // full-width "12"
        {"1 2", NUMBER_NOT_NUMBER, 0},
        {"1.2.3", NUMBER_NOT_NUMBER, 0},
        {"-", NUMBER_NOT_NUMBER, 0},
        {".", NUMBER_NOT_NUMBER, 0},
        {"1e", NUMBER_NOT_NUMBER, 0},
        {"0x10", NUMBER_NOT_NUMBER, 0},
        {"--1", NUMBER_NOT_NUMBER, 0},
        {"nan", NUMBER_NOT_FINITE, 0},
        {"-INF", NUMBER_NOT_FINITE, 0},
        {"Infinity", NUMBER_NOT_FINITE, 0},
        {"1e400", NUMBER_NOT_FINITE, 0},
        {"-1e400", NUMBER_NOT_FINITE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A value that no case yields. If it is still there after a refusal, the reader stored
        // nothing, so a caller can keep its old value without a copy.
        double v = -99.0;
        EXPECT_EQ(ReadNumberField(c.field, c.field + std::strlen(c.field), &v), c.fault);
        EXPECT_EQ(v, c.fault == NUMBER_OK ? c.value : -99.0);
    }
    // Beyond a double or too small for one by its digits, not its exponent's sign:
    // 10^400 written as digits with "e-1" is no 0, 10^-400 with "e+5" is one.
    const std::string zeros(400, '0');
    // Traced by size: a 1 with 400 zeros and "e-1" is 10^399, still too large. 0. with 400 zeros,
    // a 1 and "e+5" is 10^-396, which becomes 0. A 1 with 400 zeros and "e-300" is exactly 1e100,
    // so a long row of digits is no reason to refuse.
    const struct {
        std::string field;
        eNumberFault fault;
        double value;
    } longCases[] = {
        {"1" + zeros + "e-1", NUMBER_NOT_FINITE, 0},
        {"-1" + zeros + ".5e-10", NUMBER_NOT_FINITE, 0},
        {"0." + zeros + "1e+5", NUMBER_OK, 0.0},
        {"1" + zeros + "e-300", NUMBER_OK, 1e100},
    };
    for (const auto& c : longCases) {
        // Only the first and last eight characters go into the trace, as the fields are over 400
        // characters long.
        SCOPED_TRACE(c.field.substr(0, 8) + "..." + c.field.substr(c.field.size() - 8));
        double v = -99.0;
        EXPECT_EQ(ReadNumberField(c.field.data(), c.field.data() + c.field.size(), &v), c.fault);
        EXPECT_EQ(v, c.fault == NUMBER_OK ? c.value : -99.0);
    }
    // A format's own rules and range.
    stNumberRule strict;
    // Each switch turned off accounts for refused texts below: plus for "+1", barePoint for ".5"
    // and "5.", exponent for "1e2". All of them are good numbers under the default rule.
    strict.plus = false;
    strict.barePoint = false;
    strict.exponent = false;
    strict.low = -1000;
    strict.high = 1000;
    double v = 0;
    for (const char* refused : {"+1", ".5", "5.", "1e2"})
        EXPECT_EQ(ReadNumberField(refused, refused + std::strlen(refused), &v, strict), NUMBER_NOT_NUMBER) << refused;
    // 1000.5 is well formed and only lies above the limit of 1000, so the fault is the range and
    // not the form. The two must stay apart for the message to the user to be right.
    const char big[] = "1000.5";
    EXPECT_EQ(ReadNumberField(big, big + 6, &v, strict), NUMBER_OUT_OF_RANGE);
}

TEST(NumberParsers, IntegerFieldsAreWholeAndInRange)
{
    struct Case {
        const char* field;
        eNumberFault fault;
        int64_t value;
    };
    // The limits are those of int32: 2147483648 is one too many, -2147483648 is the lowest
    // allowed. The row of 23 digits does not fit 64 bits either and must still count as out of
    // range rather than wrap. "4.0" is refused although its value is whole, because the form
    // counts.
    const Case cases[] = {
        {" 42 ", NUMBER_OK, 42},       {"-7", NUMBER_OK, -7},      {"+3", NUMBER_OK, 3},
        {"", NUMBER_EMPTY, 0},         {"4.0", NUMBER_NOT_NUMBER, 0}, {"12abc", NUMBER_NOT_NUMBER, 0},
        {"1e3", NUMBER_NOT_NUMBER, 0}, {"nan", NUMBER_NOT_FINITE, 0}, {"2147483648", NUMBER_OUT_OF_RANGE, 0},
        {"-2147483648", NUMBER_OK, -2147483648LL}, {"99999999999999999999999", NUMBER_OUT_OF_RANGE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        int32_t v = -99;
        EXPECT_EQ(ReadIntegerField(c.field, c.field + std::strlen(c.field), INT32_MIN, INT32_MAX, &v), c.fault);
        EXPECT_EQ(v, c.fault == NUMBER_OK ? c.value : -99);
    }
}

TEST(NumberParsers, HexFieldsAreWholeAndWithinTheirDigits)
{
    struct Case {
        const char* field;
        int digits;
        eNumberFault fault;
        uint64_t value;
    };
    // The digit limit counts digits, not the blanks around them: " \tabCD " has four. A limit
    // above 16 does not widen the result, so 17 digits are refused even when 99 are allowed. Signs
    // and a "0x" prefix are no part of a hex field.
    const Case cases[] = {
        {"1F", 4, NUMBER_OK, 0x1F},
        {" \tabCD ", 4, NUMBER_OK, 0xABCD},
        {"FFFFFFFFFFFFFFFF", 16, NUMBER_OK, 0xFFFFFFFFFFFFFFFFull},
        {"", 4, NUMBER_EMPTY, 0},
        {"12345", 4, NUMBER_OUT_OF_RANGE, 0},
        {"10000000000000000", 99, NUMBER_OUT_OF_RANGE, 0},   // 17 digits are more than 64 bits
        {"12G", 4, NUMBER_NOT_NUMBER, 0},
        {"0x12", 8, NUMBER_NOT_NUMBER, 0},
        {"-1", 4, NUMBER_NOT_NUMBER, 0},
        {"+1", 4, NUMBER_NOT_NUMBER, 0},
        {"1 2", 4, NUMBER_NOT_NUMBER, 0},
        {"\x82\x60", 4, NUMBER_NOT_NUMBER, 0},   // full-width "A"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        uint64_t v = 99;
        EXPECT_EQ(ReadHexField(c.field, c.field + std::strlen(c.field), c.digits, &v), c.fault);
        EXPECT_EQ(v, c.fault == NUMBER_OK ? c.value : 99);
    }
}

TEST(NumberParsers, CoordinateLinesAreReadWholeOrRefused)
{
    struct Case {
        const char* line;
        eNumberFault fault;
        int field;
        double x, y, z;
    };
    // The field number is that of the first bad field counted from 1, and 0 for a good line. X and
    // Y are required, a missing or empty Z reads as 0, and a comma after the third field is
    // allowed. A decimal comma, as in "12,5,8,9", makes four fields and is refused at the fourth
    // rather than read as shifted coordinates.
    const Case cases[] = {
        {"1.5,2.5,3.5", NUMBER_OK, 0, 1.5, 2.5, 3.5},
        {" -1.5E+02 , 2 ", NUMBER_OK, 0, -150.0, 2.0, 0.0},
        {"1,2,", NUMBER_OK, 0, 1.0, 2.0, 0.0},
        {"7,8,9,", NUMBER_OK, 0, 7.0, 8.0, 9.0},
        {"7,8,9,10", NUMBER_NOT_NUMBER, 4, 0, 0, 0},
        {"12,5,8,9", NUMBER_NOT_NUMBER, 4, 0, 0, 0},
        {"abc,1", NUMBER_NOT_NUMBER, 1, 0, 0, 0},
        {"", NUMBER_EMPTY, 1, 0, 0, 0},
        {",5,6", NUMBER_EMPTY, 1, 0, 0, 0},
        {"5", NUMBER_EMPTY, 2, 0, 0, 0},
        {"1,nan", NUMBER_NOT_FINITE, 2, 0, 0, 0},
        {"1,2,12abc", NUMBER_NOT_NUMBER, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        double x = -1, y = -1, z = -1;
        int field = -1;
        EXPECT_EQ(ReadCoordinateLine(c.line, c.line + std::strlen(c.line), &x, &y, &z, &field), c.fault);
        EXPECT_EQ(field, c.field);
        if (c.fault == NUMBER_OK) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(z, c.z);
        } else {
            EXPECT_EQ(x, -1.0);   // nothing stored from a refused line
        }
    }
}

// ---- The point line ----------------------------------------------------------------------

TEST(RndLine, WritesTheFixedColumns)
{
    bool exact = false;
    // The widths are 8 for the name, 16 each for X and Y, 12 for Z and 3 for each flag: 61
    // characters and then CR LF. Y and Z here need one decimal more than their usual four and
    // three, and take it from the blanks on the left without moving a column.
    EXPECT_EQ(Line(Point("ABC", 12345.6789, -9876.54321, 12.3456, 1, 0, 2), &exact),
              "ABC     "
              "      12345.6789"
              "     -9876.54321"
              "     12.3456"
              "  1  0  2\r\n");
    EXPECT_TRUE(exact);
    // The name stops at a control character; a double-byte character the eighth
    // column would split is left out.
    EXPECT_EQ(Line(Point("AB\tCD", 0, 0, 0)).substr(0, 8), "AB      ");
    EXPECT_EQ(Line(Point("ABCDEFG\x93\x5F", 0, 0, 0)).substr(0, 8), "ABCDEFG ");
}

// X and Y finer than four decimals: the fewest decimals that hold them, to the
// micrometre at most and within the field's reading columns; the value read
// back is written the same.
TEST(RndLine, CoordinatesFinerThanFourDecimalsKeepTheirDecimals)
{
    struct Case {
        double x;
        const char* field;   // the X field, 16 columns
    };
    // The value is rounded to six decimals first and spare zeros are dropped down to four:
    // 0.12340000001 becomes 0.1234. -4e-7 rounds to zero and is written without a minus, while
    // -6e-7 rounds to -0.000001. The text stays within 14 of the 16 columns, so 12345678.1234567
    // keeps five decimals.
    const Case cases[] = {
        {-34567.89105, "    -34567.89105"},
        {123456.7891234567, "   123456.789123"},
        {0.12340000001, "          0.1234"},
        {-4e-7, "          0.0000"},
        {-6e-7, "       -0.000001"},
        {1234567.1234567, "  1234567.123457"},
        {12345678.1234567, "  12345678.12346"},   // a sixth decimal would reach into the first two columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string line = Line(Point("P", c.x, 1, 1));
        EXPECT_EQ(line.substr(RND_X_FIELD, RND_Y_FIELD - RND_X_FIELD), c.field);
        // Written, read and written again, the text must not change. Otherwise a file would drift
        // a little with each save.
        EXPECT_EQ(Line(Parse(line)), line);
    }
}

// Heights finer than three decimals (a height typed to the tenth of a millimetre,
// one read from a scan) keep the fewest decimals that hold them, up to six and
// within the Z field's reading columns, in the point file and in the text exports
// alike, so that a saved set reads back with the heights it had.
TEST(RndLine, HeightsFinerThanThreeDecimalsKeepTheirDecimals)
{
    struct Case {
        double z;
        const char* field;   // the Z field, 12 columns
    };
    // The same rule with three to six decimals in 10 of the 12 columns. -234.56789 fills those ten
    // exactly; 123456.78912 with four decimals would take eleven, so it is cut to three.
    const Case cases[] = {
        {12.3456, "     12.3456"},
        {9.123456789, "    9.123457"},
        {-234.56789, "  -234.56789"},
        {0.00012, "     0.00012"},
        {100.0, "     100.000"},
        {12.5, "      12.500"},
        {123456.78912, "  123456.789"},   // a fourth decimal would reach into the first two columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string line = Line(Point("P", 1, 1, c.z));
        EXPECT_EQ(line.substr(RND_Z_FIELD, RND_Z_FIELD_END - RND_Z_FIELD), c.field);
        EXPECT_EQ(Line(Parse(line)), line);
        std::string text;
        ASSERT_TRUE(FormatRndTextLine(text, "P", 1, 1, c.z, 0, 0, 0));
        // The heights are compared as doubles with no tolerance: both texts must hold the same
        // decimals, not just close ones.
        EXPECT_EQ(Parse(text).Z, Parse(line).Z);
    }
}

// The point lines of the text exports (FormatRndTextLine) write X and Y by the
// point file's rule: a value four decimals do not hold keeps the decimals the
// point file gives it, so both read back as the same coordinates.
TEST(RndLine, TextExportLinesWriteCoordinatesAsThePointFileDoes)
{
    // Each value is used as X and negated as Y. The minus takes a column, so the same digits can
    // get fewer decimals on one side, and the export has to follow the point file there too.
    const double values[] = {-34567.89105, 123456.7891234567, 0.12340000001, -6e-7, 1234567.1234567,
                             12345678.1234567, 10.0, -9876.54321};
    for (const double v : values) {
        SCOPED_TRACE(v);
        const stRndPoint inFile = Parse(Line(Point("P", v, -v, 1)));
        std::string text;
        ASSERT_TRUE(FormatRndTextLine(text, "P", v, -v, 1, 0, 0, 0));
        const stRndPoint inText = Parse(text);
        EXPECT_EQ(inText.X, inFile.X);
        EXPECT_EQ(inText.Y, inFile.Y);
    }
}

TEST(RndLine, ValuesAsWideAsTheirFieldsReadBackUnchanged)
{
    struct Case {
        const char* name;
        stRndPoint point;
    };
    // Fields filled to their last column leave no blank between neighbours: 99999999999.9999 and
    // 88888888888.8888 stand side by side as 32 characters. Reading must therefore split the line
    // by columns and not by blanks.
    const Case cases[] = {
        {"X of 15 characters", Point("W1", -123456789.1234, 1, 1)},
        {"X of 16 characters", Point("W2", 12345678901.2345, 1, 1)},
        {"Y of 16 characters", Point("W3", 1, -1234567890.1234, 1)},
        {"Z of -100000", Point("W4", 1, 1, -100000.0)},
        {"Z of 12 characters", Point("W5", 1, 1, -1234567.891)},
        {"X and Y both 16 characters", Point("W6", 99999999999.9999, 88888888888.8888, 1)},
        {"flags beyond one digit", Point("W7", 1, 1, 1, 12, 255, 9)},
        {"negative flag", Point("W8", 1, 1, 1, -1, 0, 0)},
        {"flag of three characters", Point("W9", 1, 1, 1, 999, 100, 0)},
        {"flags 8 and 9", Point("WA", 1, 1, 1, 8, 9, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool exact = false;
        const std::string line = Line(c.point, &exact);
        ASSERT_TRUE(exact) << line;
        const stRndPoint back = Parse(line.substr(0, RND_LINE_CHARS));
        // Half of the fourth decimal is the largest rounding error of the text. The second part
        // allows for the double itself, which near 10^11 can no longer hold four decimals exactly.
        EXPECT_NEAR(back.X, c.point.X, 0.5e-4 + std::fabs(c.point.X) * 1e-15);
        EXPECT_NEAR(back.Y, c.point.Y, 0.5e-4 + std::fabs(c.point.Y) * 1e-15);
        EXPECT_NEAR(back.Z, c.point.Z, 0.5e-3);
        EXPECT_EQ(back.flag1, c.point.flag1);
        EXPECT_EQ(back.flag2, c.point.flag2);
        EXPECT_EQ(back.flag3, c.point.flag3);
        EXPECT_STREQ(back.name, c.point.name);
        EXPECT_EQ(Line(back), line);
    }
}

TEST(RndLine, ValuesWithoutAnExactTextAreRefused)
{
    struct Case {
        const char* name;
        stRndPoint point;
    };
    // The refusal is about width with the fewest decimals: 100000000000.0000 has 17 characters for
    // 16 columns, and -100000000.000 has 14 for 12. Flag1 takes at most three characters, so 1000
    // and -100 fail. Flag3 is held to one digit, so 10 fails although flag1 can hold it.
    const Case cases[] = {
        {"X of 17 characters", Point("R1", 100000000000.0, 0, 0)},
        {"negative X of 17 characters", Point("R2", -10000000000.0, 0, 0)},
        {"Z of 14 characters", Point("R3", 0, 0, -100000000.0)},
        {"X not a number", Point("R4", std::nan(""), 0, 0)},
        {"Y infinite", Point("R5", 0, INFINITY, 0)},
        {"flag1 of four characters", Point("R6", 0, 0, 0, 1000)},
        {"flag1 of -100", Point("R7", 0, 0, 0, -100)},
        {"flag3 of two digits", Point("R8", 0, 0, 0, 0, 0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool exact = true;
        const std::string line = Line(c.point, &exact);
        EXPECT_FALSE(exact);
        // A value that does not fit shows as asterisks and not as a number cut short, which would
        // read back as a different value. The line keeps its length and its CR LF, so the columns
        // still line up.
        EXPECT_NE(line.find('*'), std::string::npos);
        EXPECT_EQ(line.substr(RND_LINE_CHARS), "\r\n");
    }
}

TEST(RndLine, RandomValuesRoundTripAtTheWrittenPrecision)
{
    // A fixed seed, so that a failure comes back on the next run with the same library.
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> magnitude(0, 10);
    for (int i = 0; i < 5000; ++i) {
        // The scales keep the values inside their fields: X and Y stay below 10^10, at most
        // "-9999999999.9999" with 16 characters. The remainder by 6 holds Z below 10^5, so every
        // line can be expected to be exact.
        const double scaleXY = std::pow(10.0, magnitude(rng)), scaleZ = std::pow(10.0, magnitude(rng) % 6);
        const stRndPoint p = Point("R", unit(rng) * scaleXY, unit(rng) * scaleXY, unit(rng) * scaleZ);
        bool exact = false;
        const std::string line = Line(p, &exact);
        ASSERT_TRUE(exact) << line;
        const stRndPoint back = Parse(line.substr(0, RND_LINE_CHARS));
        // Compares texts and not doubles: the parsed value is already rounded to the written
        // decimals and need not equal p.
        ASSERT_EQ(Line(back), line) << "value " << p.X << " " << p.Y << " " << p.Z;
    }
}

TEST(RndLine, HandMadeLinesRead)
{
    struct Case {
        const char* name;
        std::string line;
        const char* pointName;
        double x, y, z;
        int flag1, flag2, flag3;
    };
    // These lines do not come from the writer, so the numbers sit where a person may have typed
    // them. In "ABCDEFGHIJ" the last two letters reach into the X columns and are dropped without
    // harm to X, yet a number that starts in that first column is read. "-1" from column 54 runs
    // one column on and still belongs to flag1. After flag3 a blank ends the number, and the
    // remark is ignored.
    const Case cases[] = {
        {"numbers not aligned inside their fields",
         Columns({{0, "P1"}, {10, "123.5"}, {26, " -7.25"}, {42, "5.5"}, {54, "1"}, {57, "0"}, {60, "3"}}), "P1",
         123.5, -7.25, 5.5, 1, 0, 3},
        {"X starting in the first column of its field", Columns({{0, "P2"}, {8, "1.5"}, {30, "2"}}), "P2", 1.5, 2.0,
         0.0, 0, 0, 0},
        {"colour name followed by a tab", Columns({{0, "#FF8000\t"}, {20, "4"}, {36, "2"}}), "#FF8000!", 4, 2, 0, 0,
         0, 0},
        {"colour name with intensity", Columns({{0, "#00FF00K"}, {20, "1"}, {36, "2"}}), "#00FF00K", 1, 2, 0, 0, 0, 0},
        {"name of eight blanks", Columns({{8, "       1.0"}, {36, "2"}}), "", 1, 2, 0, 0, 0, 0},
        {"flags 0 and 7", Columns({{0, "F"}, {20, "1"}, {36, "2"}, {54, "0"}, {57, "7"}}), "F", 1, 2, 0, 0, 7, 0},
        {"blank flag columns", Columns({{0, "G"}, {20, "1"}, {36, "2"}, {57, "2"}}), "G", 1, 2, 0, 0, 2, 0},
        {"negative flags", Columns({{0, "N"}, {20, "1"}, {36, "2"}, {54, "-1"}, {60, "5"}}), "N", 1, 2, 0, -1, 0, 5},
        {"remark after the columns", Columns({{0, "R"}, {20, "1"}, {36, "2"}, {60, "1 remark 99.9"}}), "R", 1, 2, 0, 0,
         0, 1},
        {"double-byte name", Columns({{0, "点１"}, {20, "1"}, {36, "2"}}), "点１", 1, 2, 0, 0, 0, 0},
        {"double-byte character cut by the name columns", Columns({{0, "ABCDEFG点"}, {20, "1"}, {36, "2"}}), "ABCDEFG",
         1, 2, 0, 0, 0, 0},
        {"name longer than its columns", Columns({{0, "ABCDEFGHIJ"}, {20, "12.5"}, {36, "2"}}), "ABCDEFGH", 12.5, 2, 0,
         0, 0, 0},
        {"Y text running into the X field's end", Columns({{0, "H"}, {20, "1.25"}, {24, "12345678901.2345"}}), "H",
         1.25, 12345678901.2345, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left without values on purpose: the zeros checked below for clipCode, state and work
        // must come from ParseRndLine itself.
        stRndPoint p;
        ASSERT_TRUE(ParseRndLine(c.line.data(), c.line.size(), &p));
        EXPECT_STREQ(p.name, c.pointName);
        // Compares the whole name array, so the bytes after the name must be zero too and not just
        // end at a first NUL.
        EXPECT_EQ(std::string(p.name, RND_NAME_BYTES), std::string(c.pointName) +
                                                           std::string(RND_NAME_BYTES - std::strlen(c.pointName), '\0'));
        EXPECT_DOUBLE_EQ(p.X, c.x);
        EXPECT_DOUBLE_EQ(p.Y, c.y);
        EXPECT_DOUBLE_EQ(p.Z, c.z);
        EXPECT_EQ(p.flag1, c.flag1);
        EXPECT_EQ(p.flag2, c.flag2);
        EXPECT_EQ(p.flag3, c.flag3);
        EXPECT_EQ(p.clipCode, 0);
        EXPECT_EQ(p.state, 0);
        EXPECT_EQ(p.work[0], 0);
    }
}

TEST(RndLine, LinesThatAreNoPointsAreRefused)
{
    // Each line is a good point but for the field named; a refused line is
    // never turned into a point.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int, const char*>> columns;
    };
    // A point line is stricter than the general number reader: "1.5E2" is a good number there and
    // is refused here. Flag2 is stored in one byte, so 999 is refused rather than wrapped to 231.
    const Case cases[] = {
        {"X beyond a double", {{0, "P"}, {8, "      1e400"}, {36, "2"}}},
        {"X not a number", {{0, "P"}, {20, "nan"}, {36, "2"}}},
        {"Y infinite", {{0, "P"}, {20, "1"}, {36, "inf"}}},
        {"two signs", {{0, "P"}, {20, "+-1"}, {36, "2"}}},
        {"two minus signs", {{0, "P"}, {20, "--5"}, {36, "2"}}},
        {"two points", {{0, "P"}, {20, "1.2.3"}, {36, "2"}}},
        {"an exponent", {{0, "P"}, {20, "1.5E2"}, {36, "2"}}},
        {"a 400-digit X", {{0, "P"}, {20, "1"}, {36, "2"}}},
        {"name only: a line cut short", {{0, "P9"}}},
        {"Y missing", {{0, "P"}, {10, "    1.5"}}},
        {"Z not a number", {{0, "P"}, {20, "1"}, {36, "2"}, {48, "abc"}}},
        {"flag1 with text", {{0, "P"}, {20, "1"}, {36, "2"}, {54, "1x"}}},
        {"flag2 beyond a byte", {{0, "P"}, {20, "1"}, {36, "2"}, {57, "999"}}},
        {"flag3 beyond 16 bits", {{0, "P"}, {20, "1"}, {36, "2"}, {60, "99999999999"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line = Columns(c.columns);
        // This line is built here because its 400 digits would not be readable in the table. The
        // case is found by its name, so renaming it in the table alone would leave an ordinary
        // good line and make the test fail.
        if (std::strcmp(c.name, "a 400-digit X") == 0) line = Columns({{0, "P"}}) + std::string(400, '9') + ".0";
        stRndPoint p;
        EXPECT_FALSE(ParseRndLine(line.data(), line.size(), &p)) << line;
    }
}

// ---- Reading a point text ----------------------------------------------------------------

TEST(RndText, CapacityTooSmallReportsTheLinesLeft)
{
    struct Case {
        const char* name;
        int points;
        int32_t capacity;
        bool whole;
        int32_t stored, left;
    };
    // A capacity of 10 takes 11 points and the end mark. Of 15 points 4 are left over. With 11
    // points none is left, yet the read does not count as whole, so a caller must look at the
    // result and not only at the lines left.
    const Case cases[] = {
        {"fits", 15, 22, true, 15, 0},
        {"five too many", 15, 10, false, 11, 4},
        {"one too many", 11, 10, false, 11, 0},
        {"empty", 0, 10, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextRead r = ReadText(Header() + PointLines(c.points), c.capacity);
        EXPECT_EQ(r.whole, c.whole);
        EXPECT_EQ(r.pair.count, c.stored);
        EXPECT_EQ(r.pair.linesLeft, c.left);
        // The destination counts from 0 here, so the end mark stands at the index equal to the
        // count, right after the last point. An empty text has it at element 0.
        EXPECT_EQ(r.dest[static_cast<size_t>(r.pair.count)].clipCode, RND_END_MARK);
        for (int i = 0; i < r.pair.count; ++i) ASSERT_EQ(r.dest[static_cast<size_t>(i)].X, i + 1.0);
    }
}

TEST(RndText, HeaderZoneLineEndsAndBlankLines)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t zone;
        int32_t count;
    };
    const std::string lines = PointLines(3);
    // The zone is a number in two columns after "BL", so 9 is written with a blank before it.
    // Where no zone is given, the -7 of TextRead survives. Blank lines and a closing Ctrl-Z are no
    // points and no damage, and a file that ends inside its header still reads as whole with no
    // points.
    const Case cases[] = {
        {"zone line", Header("BL 9") + lines, 9, 3},
        {"zone of two digits", Header("BL12") + lines, 12, 3},
        {"asterisks only", Header() + lines, -7, 3},
        {"LF line ends", Header() + PointLines(3, "\n"), -7, 3},
        {"blank lines and a Ctrl-Z", Header() + "\r\n" + lines + "   \r\n\t\n" + "\x1A", -7, 3},
        {"last line without its end", Header() + lines.substr(0, lines.size() - 2), -7, 3},
        {"header only", Header(), -7, 0},
        {"short header", "BL 5\r\n", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextRead r = ReadText(c.text, 10);
        EXPECT_TRUE(r.whole);
        EXPECT_EQ(r.zone, c.zone);
        EXPECT_EQ(r.pair.count, c.count);
        if (c.count == 3) EXPECT_DOUBLE_EQ(r.dest[2].Z, 1.5);
    }
}

TEST(RndText, HeaderWithTheZoneOrAsterisks)
{
    char out[RND_HEADER_LINES * 24];
    // The length comes from the value returned, as the buffer is not taken to end in a NUL. Zone 0
    // stands for no zone and gives a header of asterisks only.
    std::string zero(out, static_cast<size_t>(FormatRndHeader(0, out)));
    EXPECT_EQ(zero, Header());
    std::string twelve(out, static_cast<size_t>(FormatRndHeader(12, out)));
    EXPECT_EQ(twelve, Header("BL12"));
    std::string nine(out, static_cast<size_t>(FormatRndHeader(9, out)));
    EXPECT_EQ(nine.substr(0, 6), "BL 9\r\n");
}

TEST(RndText, LinesThatAreNoPointsAreCountedWithTheirNumbers)
{
    // Lines 6 and 8 are points, 7, 9, 10, 12, 13 and 14 are not (11 is blank).
    const std::string text = Header() + PointLines(1) + "P2\r\n" + PointLines(1) + "nan\r\n--5\r\n\r\n" +
                             "x\r\ny\r\nz\r\nw\r\n";
    const TextRead r = ReadText(text, 10);
    EXPECT_TRUE(r.whole);
    EXPECT_EQ(r.pair.count, 2);
    EXPECT_EQ(r.pair.skipped, 7);
    EXPECT_EQ(std::vector<int64_t>(r.pair.skippedLines, r.pair.skippedLines + RND_SKIPPED_NOTED),
              (std::vector<int64_t>{7, 9, 10, 12, 13}));
    EXPECT_EQ(r.dest[2].clipCode, RND_END_MARK);
}

TEST(RndText, LoneCrEndsALine)
{
    // Old Mac line ends throughout, and one lone CR inside CR LF lines.
    std::string crOnly = Header() + PointLines(3);
    crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
    std::string mixed = Header() + PointLines(3);
    // The position found is that of the CR before P3, and one further is its LF. With that gone,
    // P2 ends in a lone CR; a reader that did not take it as a line end would join P3 to P2 and
    // find two points.
    mixed.erase(mixed.find("\r\nP3") + 1, 1);
    for (const std::string& text : {crOnly, mixed}) {
        const TextRead r = ReadText(text, 10);
        EXPECT_TRUE(r.whole);
        EXPECT_EQ(r.pair.count, 3);
        EXPECT_EQ(r.pair.skipped, 0);
        EXPECT_DOUBLE_EQ(r.dest[2].Z, 1.5);
    }
}

TEST(RndText, AFileIsCheckedBeforeItIsRead)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t damage;
        int64_t record;
    };
    std::string crHeader = Header();
    crHeader.erase(std::remove(crHeader.begin(), crHeader.end(), '\n'), crHeader.end());
    const Case cases[] = {
        {"good", Header() + PointLines(2), FILE_SOUND, 0},
        {"good after lines that are no points", Header() + "x\r\n" + PointLines(1), FILE_SOUND, 0},
        {"NUL bytes", Header() + PointLines(2) + std::string("P3\0\0\0", 5) + "\r\n", FILE_NOT_TEXT, 8},
        {"empty", "", FILE_NO_POINTS, 0},
        {"header only", Header(), FILE_NO_POINTS, 0},
        {"CR-only header", crHeader, FILE_NO_POINTS, 0},
        {"no line is a point", Header() + "1e400\r\nnan\r\n", FILE_NO_POINTS, 0},
        {"a line too long", Header() + PointLines(1) + std::string(DOC_LINE_MAX_BYTES + 1, ' ') + "\r\n",
         FILE_LINE_TOO_LONG, 7},
        {"one line and no end", std::string(3 * DOC_LINE_MAX_BYTES, '1'), FILE_LINE_TOO_LONG, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An in-memory stream cannot be relied on for zero bytes, so a single blank stands in for
        // the empty file. It holds no point either.
        MemFile file(c.text.empty() ? std::string(" ") : c.text);
        const stFileCheck check = CheckRndStream(file.get());
        EXPECT_EQ(check.damage, c.damage);
        EXPECT_EQ(check.record, c.record);
    }
}

// ---- Outline list -------------------------------------------------------------------------

TEST(BndList, CountAndEntriesMustAgree)
{
    const std::string head = "********************\n********************\n********************\n"
                             "********************\n********************\nBOUND1\n";
    struct Case {
        const char* name;
        std::string body;
        int32_t damage;
        int64_t record;
        // A sound list is closed by the reader: the element after the last entry repeats the
        // first, so four points give {4, 1, 2, 3, 4, 1}.
        std::vector<int32_t> list;   // elements 0..N+1 when sound (0 alone for N = 0)
    };
    const Case cases[] = {
        {"four points", "     4\n     1\n     2\n     3\n     4\n", FILE_SOUND, 0, {4, 1, 2, 3, 4, 1}},
        {"CR LF and a blank line after", "3\r\n5\r\n6\r\n7\r\n  \r\n", FILE_SOUND, 0, {3, 5, 6, 7, 5}},
        {"CR line ends", "2\r1\r2\r", FILE_SOUND, 0, {2, 1, 2, 1}},
        {"count 0", "     0\n", FILE_SOUND, 0, {0}},
        {"header only", "", FILE_TRUNCATED, 7, {}},   // the count line named
        {"blank count line", "  \n1\n", FILE_TRUNCATED, 7, {}},
        {"count beyond 32 bits", "4294967299\n1\n", FILE_BAD_COUNT, 0, {}},
        {"count with an exponent", "1e3\n1\n", FILE_BAD_VALUE, 7, {}},   // lines named from here on
        {"entry with a fraction", "2\n1\n2.9\n", FILE_BAD_VALUE, 9, {}},
        {"entry with text after it", "1\n3abc\n", FILE_BAD_VALUE, 8, {}},
        {"entry beyond 32 bits", "1\n4294967297\n", FILE_BAD_INDEX, 1, {}},
        {"entry beyond the points", "3\n1\n11\n2\n", FILE_BAD_INDEX, 2, {}},
        {"negative entry", "2\n1\n-2\n", FILE_BAD_INDEX, 2, {}},
        {"entry 0", "2\n0\n1\n", FILE_BAD_INDEX, 1, {}},
        {"fewer entries than the count", "4\n1\n2\n", FILE_TRUNCATED, 3, {}},
        {"more entries than the count", "2\n1\n2\n3\n", FILE_BAD_ENTRY, 3, {}},
        {"count beyond the list", "199999\n1\n", FILE_BAD_COUNT, 0, {}},
        {"negative count", "-1\n", FILE_BAD_COUNT, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CR line ends throughout when the body has them.
        std::string text = head + c.body;
        // A body with CR and no LF gets a header of the same kind, so the whole text has one sort
        // of line end. Bodies with CR LF keep the LF header.
        if (c.body.find('\r') != std::string::npos && c.body.find('\n') == std::string::npos)
            std::replace(text.begin(), text.end(), '\n', '\r');
        MemFile file(text);
        // A filled list shows whether anything was written. A refused file has to leave the
        // caller's old outline alone, so the reader may store only after all entries have passed.
        std::vector<int32_t> list(BND_LIST_ENTRIES, 77);
        // The 10 is the number of points, which makes 11 the first entry out of range.
        const stFileCheck check = ReadBndList(file.get(), 10, list.data());
        EXPECT_EQ(check.damage, c.damage);
        EXPECT_EQ(check.record, c.record);
        if (c.damage == FILE_SOUND) {
            const std::vector<int32_t> got(list.begin(), list.begin() + static_cast<long>(c.list.size()));
            EXPECT_EQ(got, c.list);
        } else {
            EXPECT_EQ(list[0], 77);   // nothing written
        }
    }
}

// ---- TIN lines -------------------------------------------------------------------------------

TEST(TriLines, FieldsMustNamePointsOfTheSet)
{
    struct Case {
        const char* name;
        stTriLine line;
        bool inRange;
    };
    // With 10 points, start and end must be 1 to 10 in size, and a negative sign is a mark that
    // does not change the point. Left and right may also be 0. TRI_NO_SIDE is allowed on the left
    // only, and its positive counterpart is no mark. INT32_MIN has no positive int32, so a check
    // that simply negates it would overflow.
    const Case cases[] = {
        {"plain", {1, 2, 3, 4, 0}, true},
        {"outline line", {1, 2, TRI_NO_SIDE, 3, 0}, true},
        {"hole marks", {-1, -2, -3, -4, 0}, true},
        {"apex not found yet", {1, 2, 0, 0, 0}, true},
        {"start 0", {0, 2, 3, 4, 0}, false},
        {"end beyond the points", {1, 11, 3, 4, 0}, false},
        {"negated end beyond the points", {1, -11, 3, 4, 0}, false},
        {"left beyond the points", {1, 2, 11, 4, 0}, false},
        {"left of the negated missing mark", {1, 2, 999999999, 4, 0}, false},
        {"right missing", {1, 2, 3, TRI_NO_SIDE, 0}, false},
        {"start missing", {TRI_NO_SIDE, 2, 3, 4, 0}, false},
        {"lowest int32", {INT32_MIN, 2, 3, 4, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TriLineInRange(c.line, 10), c.inRange);
    }
}

// ---- Backup settings ----------------------------------------------------------------------------

TEST(BackupSettingsText, LinesSetWhatTheyHold)
{
    const std::string longPath(300, 'a');
    struct Case {
        const char* name;
        std::string text;
        int32_t prompt, interval;
        const char* path;
        uint8_t toWorkFolder;
        int64_t unread;   // the first line that could not be read; 0: none
    };
    const Case cases[] = {
        {"zero interval and an empty path", "0\n0\n\n2\n", 0, 45, "/old/b.$BK", 0, 2},
        {"all four", "1\n30\n/home/u/b.$BK\n1\n", 1, 30, "/home/u/b.$BK", 1, 0},
        {"CR LF", "1\r\n30\r\n/home/u/b.$BK\r\n1\r\n", 1, 30, "/home/u/b.$BK", 1, 0},
        // The program ends the first three lines with a line end: a file that
        // ends inside one of them was cut there and is refused whole.
        {"cut inside the path", "1\n30\n/p/b.$BK", 9, 45, "/old/b.$BK", 1, 3},
        {"cut inside the path at its first folder", "1\n30\n/", 9, 45, "/old/b.$BK", 1, 3},
        {"cut inside the interval", "1\n3", 9, 45, "/old/b.$BK", 1, 2},
        {"cut inside the first line", "1", 9, 45, "/old/b.$BK", 1, 1},
        {"work-folder switch without its end", "1\n30\n/p/b.$BK\n1", 1, 30, "/p/b.$BK", 1, 0},
        {"three lines, as older files have", "1\n30\n/p/b.$BK\n", 1, 30, "/p/b.$BK", 0, 0},
        {"no path, another number as the work-folder switch", "0\n60\n\n2\n", 0, 60, "/old/b.$BK", 0, 0},
        {"path too long", "1\n30\n" + longPath + "\n1\n", 1, 30, "/old/b.$BK", 1, 3},
        {"work-folder switch too long", "1\n30\n/p/b.$BK\n" + longPath + "\n", 1, 30, "/p/b.$BK", 0, 4},
        {"first line only", "1\n", 1, 45, "/old/b.$BK", 0, 0},
        // A reminder interval the settings dialog cannot give (a day at most):
        // in milliseconds it would wrap to a reminder every few seconds.
        {"interval beyond a day", "1\n71583\n/home/u/b.$BK\n1\n", 1, 45, "/home/u/b.$BK", 1, 2},
        {"a day", "1\n1440\n/home/u/b.$BK\n1\n", 1, 1440, "/home/u/b.$BK", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemFile file(c.text);
        stBackupSettings s;
        // The old settings differ from most of what the files hold, so the checks can tell a value
        // that was read from one that was kept.
        s.prompt = 9;
        s.interval = 45;
        std::strcpy(s.path, "/old/b.$BK");
        s.toWorkFolder = 1;
        const stFileCheck check = ReadBackupSettingsText(file.get(), &s);
        EXPECT_EQ(s.prompt, c.prompt);
        EXPECT_EQ(s.interval, c.interval);
        EXPECT_STREQ(s.path, c.path);
        EXPECT_EQ(s.toWorkFolder, c.toWorkFolder);
        EXPECT_EQ(check.Sound(), c.unread == 0);
        EXPECT_EQ(check.record, c.unread);
    }
}

// Each bad field as the switch, the interval and the work-folder switch, and
// the file cut each way: a line that is no whole number leaves its setting as
// it was, never the number it begins with, and is named as the line not read;
// lines the file does not have are no damage.
TEST(BackupSettingsText, ALineThatIsNoWholeNumberLeavesItsSetting)
{
    const std::string sound = "1\n30\n/home/u/b.$BK\n1\n";
    const char* const lines[4] = {"1", "30", "/home/u/b.$BK", "1"};
    for (const stBadField& f : BadNumberFields()) {
        for (const int at : {0, 1, 3}) {   // the third line, the path, is no number
            SCOPED_TRACE(std::to_string(at + 1) + ": " + f.name);
            std::string text;
            // One line of four is replaced by the bad text and the others stay good, so a wrong
            // setting can only come from that line.
            for (int i = 0; i < 4; ++i) text += std::string(i == at ? f.text : lines[i]) + "\n";
            MemFile file(text);
            stBackupSettings s;
            s.prompt = 9;
            s.interval = 45;
            s.toWorkFolder = 1;
            const stFileCheck check = ReadBackupSettingsText(file.get(), &s);
            EXPECT_FALSE(check.Sound());
            EXPECT_EQ(check.record, at + 1);
            // Only the setting of the bad line keeps its old value, 9 or 45. The others take 1 and
            // 30 from the file, which shows that one bad number does not end the reading.
            EXPECT_EQ(s.prompt, at == 0 ? 9 : 1);
            EXPECT_EQ(s.interval, at == 1 ? 45 : 30);
            EXPECT_EQ(s.toWorkFolder, 1);   // read, or left as it was
            EXPECT_STREQ(s.path, "/home/u/b.$BK");
        }
    }
    // Cut after the interval: the lines there are, as they are. Cut inside the
    // path: refused at the path's line, every setting as it was.
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS}) {
        SCOPED_TRACE(CutKindName(cut));
        MemFile file(CutFile(sound, cut));
        stBackupSettings s;
        s.prompt = 9;
        s.interval = 45;
        std::strcpy(s.path, "/old/b.$BK");
        s.toWorkFolder = 1;
        const stFileCheck check = ReadBackupSettingsText(file.get(), &s);
        // The two cuts differ in kind: inside the path the last line is incomplete and nothing
        // from the file can be used, while between lines the ones present are whole and count.
        const bool refused = cut == CUT_MID_LINE;
        EXPECT_EQ(check.Sound(), !refused);
        EXPECT_EQ(check.record, refused ? 3 : 0);
        EXPECT_EQ(s.prompt, refused ? 9 : 1);
        EXPECT_EQ(s.interval, refused ? 45 : 30);
        // The old path in both cases, for different reasons: the cut path is refused with the
        // file, and the shorter file has no path line at all.
        EXPECT_STREQ(s.path, "/old/b.$BK");
        EXPECT_EQ(s.toWorkFolder, refused ? 1 : 0);   // else a missing fourth line
    }
}
