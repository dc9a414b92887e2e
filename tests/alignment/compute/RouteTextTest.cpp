// The fixed-point fields of the route and section texts: the same characters
// as printf's "%*.*f" for every value, width and number of decimals (but no
// sign on a value that rounds to zero, except a left point's offset), and the
// refusal of values that do not fit or are not finite.

#include "alignment/RouteText.h"
#include "sections/SectionRecords.h"
#include "tests/support/TestSupport.h"
#include "tools/TunnelAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// printf's text, but a value that rounds to zero without its sign.
std::string Printf(double v, int width, int decimals)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    if (!std::strpbrk(buf, "123456789")) std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, 0.0);
    return buf;
}

std::string Field(double v, int width, int decimals, bool strict = false)
{
    CRouteText t;
    t.Fixed(v, width, decimals, "x", strict);
    return t.Ok() ? t.text : "<refused>";
}

}   // namespace

TEST(RouteText, FixedFieldsMatchPrintf)
{
    // Ties, values rounding to zero with their sign, carries into a new digit,
    // and values past the fast range.
    const double edge[] = {0.0,      -0.0,      0.0005,   -0.0004,   0.125,   2.5,     0.9995,  -9.9996,
                           99.9995,  1e-7,      -1e-7,    123.456,   1e9,     2.2e9,   -3e12,   1.5e300,
                           0.1 + 0.2, 1234.5675, 5e-324,  2147483.6475, 2147.4836475, 7.0000005};
    for (double v : edge)
        for (int d = 0; d <= 7; ++d)
            for (int w : {-12, 0, 3, 10, 12, 20}) ASSERT_EQ(Field(v, w, d), Printf(v, w, d)) << v << " " << w << " " << d;

    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-8, 12), decimals(0, 6);
    for (int k = 0; k < 200000; ++k) {
        const double v = unit(rng) * std::pow(10.0, scale(rng));
        const int d = decimals(rng);
        ASSERT_EQ(Field(v, 12, d), Printf(v, 12, d)) << v << " " << d;
    }
    // Values on a rounding tie as the writers meet them: n + 0.5 thousandths.
    for (int k = -20000; k <= 20000; ++k) {
        const double v = (k + 0.5) / 1000.0;
        ASSERT_EQ(Field(v, 10, 2), Printf(v, 10, 2)) << v;
        ASSERT_EQ(Field(v, 10, 3), Printf(v, 10, 3)) << v;
    }
}

TEST(RouteText, FixedFieldsThatDoNotFitAreRefused)
{
    EXPECT_EQ(Field(123456.5, 8, 3, true), "<refused>");
    EXPECT_EQ(Field(12345.5, 9, 3, true), "12345.500");
    EXPECT_EQ(Field(-1234.5, 9, 3, true), "-1234.500");
    EXPECT_EQ(Field(-12345.5, 9, 3, true), "<refused>");
    EXPECT_EQ(Field(NAN, 9, 3), "<refused>");
    EXPECT_EQ(Field(INFINITY, 9, 3), "<refused>");
}

// A value a hair below zero is written as zero; a left point's offset keeps its
// minus when it rounds to zero, as the section readers tell its side by it.
TEST(RouteText, ZeroHasNoSignButALeftOffsetKeepsIt)
{
    EXPECT_EQ(Field(-0.0, 10, 3), "     0.000");
    EXPECT_EQ(Field(-0.0004, 0, 3), "0.000");
    EXPECT_EQ(Field(-0.0005, 0, 3), "-0.001");
    const auto left = [](double offset, int width) {
        CRouteText t;
        t.LeftOffset(offset, width, 3, "x");
        return t.Ok() ? t.text : "<refused>";
    };
    EXPECT_EQ(left(0.0, 10), "    -0.000");
    EXPECT_EQ(left(0.0004, 10), "    -0.000");
    EXPECT_EQ(left(-2.5, 10), "    -2.500");
    EXPECT_EQ(left(2.5, 0), "-2.500");
    EXPECT_EQ(left(123456.5, 8), "<refused>");
}

// A section whose centre has no ground (OdnCentreHasGround: the placeholder 0,
// or a height drawn across a hole of the TIN) was written to the route file
// with that height in its fixed columns, and the tunnel axis took a drawn-across
// height as the route's. The height columns are left blank: the tunnel axis
// reads the station as one without a height and gives it its neighbours'.
TEST(RouteText, ARouteStationWithoutGroundHasABlankHeight)
{
    std::vector<stOdnStation> records(4);
    const double ground[] = {10.0, 0.0, 14.5, 30.0};
    for (size_t i = 0; i < records.size(); ++i) {
        stOdnStation& s = records[i];
        s = stOdnStation{};
        std::snprintf(s.name, sizeof s.name, "No.%d", int(i));
        s.chainage = 20.0 * double(i);
        s.centreX = 100.0 + double(i);
        s.centreY = 200.0;
        s.groundHeight = ground[i];
        s.leftCount = s.rightCount = 1;
    }
    records[1].centreFlag = 1;   // nothing at the centre: the placeholder 0
    records[2].centreFlag = 1;   // the centre in a hole: a height drawn across it
    records[3].centreFlag = 1, records[3].leftCount = 0;   // copied from the one side: ground
    std::vector<const stOdnStation*> sections;
    for (const stOdnStation& s : records) sections.push_back(&s);
    CRouteText out;
    FormatRutText(sections, &out);
    ASSERT_TRUE(out.Ok());
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 5u + 4u);
    const char* const heights[] = {"    10.000", "          ", "          ", "    30.000"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(lines[5 + i].size(), 64u);
        EXPECT_EQ(lines[5 + i].substr(54, 10), heights[i]);
    }

    TestTempDir dir;
    const std::string path = dir.File("route.RUT");
    ASSERT_TRUE(WriteFileBytes(path, out.text));
    std::vector<stTunnelAxisEntry> axis;
    ASSERT_EQ(ReadTunnelRouteFile(path.c_str(), 0.0, &axis).status, TUNNEL_ROUTE_READ);
    ASSERT_EQ(axis.size(), 4u);
    EXPECT_FALSE(axis[1].hasElevation);
    EXPECT_FALSE(axis[2].hasElevation);
    EXPECT_DOUBLE_EQ(axis[1].z, 10.0 + (30.0 - 10.0) / 3);
    EXPECT_DOUBLE_EQ(axis[2].z, 10.0 + 2 * (30.0 - 10.0) / 3);
}
