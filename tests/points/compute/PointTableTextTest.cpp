// The point table as text: the line layout against the C library's printf,
// reading pasted text (CR LF and LF, headings, the program's own table).

#include "points/PointTable.h"

#include "app/DocFileFormats.h"
#include "tests/support/BadFields.h"

#include "app/DataStore.h"
#include "resources/ProgramResources.h"
#include "tests/points/compute/PrintfTableLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

TEST(PointTableText, LinesAreWhatPrintfWrites)
{
    std::vector<double> values = {0.0,       -0.0,          0.0005,    0.0015,      -0.0004,       1.0005,
                                  2.675,     -1234.5675,    99999.9995, 1e9 + 0.0005, 123456789.123, 1e13,
                                  -4.5e15,   1e300,         -1e-300,   INFINITY,    NAN,           7.0 / 3.0};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(-1e7, 1e7);
    std::uniform_int_distribution<int64_t> halves(-2000000000, 2000000000);
    for (int k = 0; k < 20000; ++k) {
        values.push_back(wide(rng));
        values.push_back(static_cast<double>(halves(rng)) / 2000.0);   // decimal halves at the fourth digit
    }
    char line[POINT_TABLE_LINE_MAX];
    stRndPoint p;
    ClearRndPoint(&p);
    std::snprintf(p.name, sizeof(p.name), "N1");
    for (double v : values) {
        p.X = v;
        p.Y = -v;
        p.Z = v / 7;
        const int n = FormatPointTableLine(12345, p, line);
        ASSERT_EQ(std::string(line, static_cast<size_t>(n)), PrintfLine(12345, p)) << v;
    }
}

TEST(PointTableText, ReserveAndHeading)
{
    RegisterStringTable();
    EXPECT_EQ(PointTableLineReserve(10), 63);
    EXPECT_EQ(PointTableLineReserve(9999), 63);
    EXPECT_EQ(PointTableLineReserve(123456), 65);
    const std::string heading = PointTableHeading();
    EXPECT_EQ(heading, std::string(" Ｎｏ\t      Ｘ座標\t      Ｙ座標\t        標高\t点名\t\n"));
}

TEST(PointTableText, PastedLinesBecomePoints)
{
    RegisterStringTable();
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> names;
        std::vector<double> xs;
        std::vector<int16_t> flag1 = {};   // first flags of the points; none: all 0
    };
    const Case cases[] = {
        {"CR LF, name cut to 8 bytes", "1.5\t2.5\t3.5\tABCDEFGHIJ\r\n", {"ABCDEFGH"}, {1.5}},
        {"LF only keeps the last character", "1\t2\t3\tNAME\n", {"NAME"}, {1}},
        {"no final line feed: the last line is read too", "1\t2\t3\tA\n4\t5\t6\tB", {"A", "B"}, {1, 4}},
        {"one line without a line feed", "7\t8\t9\tC", {"C"}, {7}},
        {"headings and empty lines are skipped", "X\tY\tZ\tname\n\n  \r\n7\t8\t9\t  C  \n", {"C"}, {7}},
        {"a double-byte character is not split", "1\t2\t3\tABCDEFG点\n", {"ABCDEFG"}, {1}},
        {"the program's own table", " Ｎｏ\t      Ｘ座標\t      Ｙ座標\t        標高\t点名\t\n   1\t   10.000\t 20.000\t 30.000\tP1\n",
         {"P1"}, {10}},
        {"an empty Z is no height: the point stays out of the TIN", "abc\n1\t2\t\tN\n", {"N"}, {1}, {1}},
        {"a missing Z likewise", "1\t2\n4\t5\t6\tB\n", {"", "B"}, {1, 4}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        const std::vector<stRndPoint> points = ParsePointTableText(text.c_str(), text.size());
        ASSERT_EQ(points.size(), c.names.size());
        for (size_t k = 0; k < points.size(); ++k) {
            EXPECT_EQ(std::string(points[k].name), c.names[k]);
            EXPECT_DOUBLE_EQ(points[k].X, c.xs[k]);
            EXPECT_EQ(points[k].flag1, k < c.flag1.size() ? c.flag1[k] : 0) << k;
        }
    }
    const std::string full = "1.5\t2.5\t3.5\tABCDEFGHIJ\t1\t3\t9\r\n";
    const std::vector<stRndPoint> p = ParsePointTableText(full.c_str(), full.size());
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(p[0].Y, 2.5);
    EXPECT_DOUBLE_EQ(p[0].Z, 3.5);
    EXPECT_EQ(p[0].flag1, 1);
    EXPECT_EQ(p[0].flag3, 3);
    EXPECT_EQ(p[0].state, 0);
}

// Each bad number of BadFields in each number of a pasted line (X, Y, Z and
// the two flags), and the line cut before it: the whole text gives no point
// and names the line and the reason, or (an empty or missing Z or flag, a line
// cut before its X) reads as it stands. Text cut each way: every line it
// holds, the last one too (the clipboard holds the text as it was copied).
TEST(PointTableText, BadNumbersGiveNoPointAtAll)
{
    RegisterStringTable();
    const std::vector<std::string> good = {"1.5", "2.5", "3.5", "P", "1", "3"};
    const auto join = [](const std::vector<std::string>& f) {
        std::string line;
        for (size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
        return line;
    };
    std::vector<stBadField> kinds = BadNumberFields();
    kinds.push_back({"past the end of the line", nullptr});
    for (size_t place : {0u, 1u, 2u, 4u, 5u}) {
        for (const stBadField& bad : kinds) {
            SCOPED_TRACE(std::to_string(place) + ": " + bad.name);
            std::vector<std::string> f = good;
            if (bad.text) f[place] = bad.text;
            else f.resize(place);
            const std::string text = join(good) + "\r\n" + join(f) + "\r\n" + join(good) + "\r\n";
            stFileCheck fault;
            const std::vector<stRndPoint> points = ParsePointTableText(text.c_str(), text.size(), &fault);
            const std::string t = bad.text ? bad.text : "";
            const bool asItStands = (t.empty() && place >= 2) || (!bad.text && place == 0);
            if (asItStands) {
                EXPECT_TRUE(fault.Sound());
                EXPECT_EQ(points.size(), place == 0 ? 2u : 3u);
                continue;
            }
            EXPECT_TRUE(points.empty());
            EXPECT_EQ(fault.record, 2);
            const bool integer = place >= 4;
            const char* reason = t.empty() ? "値がありません"
                               : t == "nan" || t == "inf" || (t == "1e400" && !integer) ? "有限の数値ではありません"
                                                                                          : "数値になっていません";
            EXPECT_STREQ(fault.detail, reason);
        }
    }
    std::string whole;
    for (int i = 0; i < 4; ++i) whole += join(good) + "\r\n";
    for (eCutKind cut : {CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY}) {
        SCOPED_TRACE(CutKindName(cut));
        const std::string text = CutFile(whole, cut);
        stFileCheck fault;
        EXPECT_EQ(ParsePointTableText(text.c_str(), text.size(), &fault).size(),
                  cut == CUT_EMPTY ? 0u : cut == CUT_MID_LINE ? 3u : 2u);
        EXPECT_TRUE(fault.Sound());
    }
}

// The table copied and pasted back gives the points as they were: a point read
// without a height (first flag set, Z 0) has its Z column empty, so it comes
// back without a height instead of as ground at 0; a point out of the TIN with
// a height of its own, and a valid point at 0, keep their numbers.
TEST(PointTableText, CopiedTableGivesPointsWithoutHeightBack)
{
    RegisterStringTable();
    struct Case {
        const char* name;
        double z;
        int16_t flag1;
        const char* zColumn;   // the Z field as copied
    };
    const Case cases[] = {
        {"no height", 0.0, 1, ""},
        {"no height, another flag value", 0.0, 3, ""},
        {"kept out with a height of its own", 12.5, 1, "      12.500"},
        {"valid point at 0", 0.0, 0, "       0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stRndPoint p;
        ClearRndPoint(&p);
        p.X = 10;
        p.Y = 20;
        p.Z = c.z;
        p.flag1 = c.flag1;
        std::snprintf(p.name, sizeof(p.name), "P");
        char line[POINT_TABLE_LINE_MAX];
        const std::string text = PointTableHeading() + std::string(line, size_t(FormatPointTableLine(1, p, line)));
        EXPECT_EQ(text.substr(PointTableHeading().size()),
                  std::string("   1\t      10.000\t      20.000\t") + c.zColumn + "\tP\n");
        const std::vector<stRndPoint> back = ParsePointTableText(text.c_str(), text.size());
        ASSERT_EQ(back.size(), 1u);
        EXPECT_DOUBLE_EQ(back[0].Z, c.z);
        // The table has no flag column: a height reads as a valid point.
        EXPECT_EQ(back[0].flag1, c.zColumn[0] == '\0' ? 1 : 0);
    }
}
