// Ridge and valley correction on TINs of contour points: the flat triangles
// across a valley bottom or a ridge crest go; points named with '_' and a regular
// grid of fractional heights keep their lines; the TIN stays valid. No window.

#include "app/StartValues.h"
#include "tests/support/DocumentArrays.h"
#include "tests/tin/TinTestData.h"
#include "tin/RidgeValley.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Triangles of the document whose three corners share one height strictly
// between lo and hi (inside the lowest or the highest contour nothing lies to
// flip towards).
int FlatTriangles(double lo, double hi)
{
    int flat = 0;
    for (const auto& t : TriangleSet()) {
        const double z = g_RndPoints[t[0]].Z;
        if (z > lo && z < hi && z == g_RndPoints[t[1]].Z && z == g_RndPoints[t[2]].Z) ++flat;
    }
    return flat;
}

// Points along the contours of height(x, y) = level for levels 1..levels: each
// contour given as x = along(level, y) for y stepping across [-width, width].
std::vector<Site> ContourSites(int levels, double width, double step,
                               const std::function<double(int level, double y)>& along)
{
    std::vector<Site> sites;
    for (int level = 1; level <= levels; ++level)
        for (double y = -width; y <= width + 1e-9; y += step) sites.push_back({along(level, y), y});
    return sites;
}

std::vector<Site> Ring(double x0, double x1, double y0, double y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

class RidgeValleyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays();
        g_DupTolerance = 0.001;
    }
    void TearDown() override { FreeDocumentArrays(); }
    void MakeTin(const std::vector<Site>& ring, const std::vector<Site>& sites)
    {
        ASSERT_TRUE(MakeDocumentTin(ring, sites));
    }
    void SetHeights(const std::function<double(double x, double y)>& z)
    {
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = z(g_RndPoints[k].X, g_RndPoints[k].Y);
    }
};

TEST_F(RidgeValleyTest, ValleysAndRidgesOfContourPointsLoseTheirFlatTriangles)
{
    struct Case {
        const char* name;
        double sign;   // +1 a valley rising northward, -1 a ridge falling northward
    };
    for (const Case c : {Case{"valley", 1.0}, Case{"ridge", -1.0}}) {
        SCOPED_TRACE(c.name);
        // Contour level n: X = 10 n - |Y| (valley, height rising with X) or
        // X = 10 n + |Y| (ridge, height falling with X, read from the other end).
        const auto sites = ContourSites(6, 20.0, 2.0, [&](int level, double y) {
            return 10.0 * level - c.sign * std::fabs(y);
        });
        MakeTin(Ring(-20.0, 90.0, -30.0, 30.0), sites);
        SetHeights([&](double x, double y) {
            const double level = (x + c.sign * std::fabs(y)) / 10.0;
            return std::round(level * 1000.0) / 1000.0;
        });
        const int before = FlatTriangles(1.0, 6.0);
        ASSERT_GT(before, 0);
        const int32_t flips = CorrectRidgeValley();
        EXPECT_GT(flips, 0);
        EXPECT_EQ(CheckTinLines(), "");
        EXPECT_EQ(FlatTriangles(1.0, 6.0), 0) << before;
        // Every replaced line is marked by negated ends; nothing else is.
        int32_t marked = 0;
        for (int32_t i = 1; i <= g_TriLineCount; ++i)
            if (g_TriLines[i].start < 0 && g_TriLines[i].left >= 0) ++marked;
        EXPECT_GE(marked, 1);
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
    }
}

TEST_F(RidgeValleyTest, UnderscoreNamesAndFractionalGridsKeepTheirLines)
{
    struct Case {
        const char* name;
        bool underscore;
        std::function<double(double, double)> z;
    };
    const Case cases[] = {
        {"underscore names on a valley", true,
         [](double x, double y) { return std::round((x + std::fabs(y)) / 10.0); }},
        {"flat grid of fractional height", false, [](double, double) { return 12.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Site> sites;
        for (int i = 1; i < 10; ++i)
            for (int j = 1; j < 10; ++j) sites.push_back({10.0 * i, 10.0 * j});
        MakeTin(SquareOutline(100.0), sites);
        SetHeights(c.z);
        if (c.underscore)
            for (int32_t k = 1; k <= g_RndCount; ++k) std::strcpy(g_RndPoints[k].name, "_P");
        const auto before = LineRecords();
        EXPECT_EQ(CorrectRidgeValley(), 0);
        EXPECT_TRUE(SameLineRecords(before, LineRecords()));
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
    }
}

} // namespace
