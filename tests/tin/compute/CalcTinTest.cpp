// CalcTin on the document's arrays: the TIN it makes on random, lattice,
// clustered and concave point sets (checked as a TIN must be, not line by line),
// the points it leaves where they were, the line limit and the tolerance.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"
#include "tin/TinFront.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class CalcTinTest : public TinArraysTest {};

// ---- The TIN ---------------------------------------------------------------------

struct PointSetCase {
    const char* name;
    std::function<void()> load;
};

// Euler's formula for a triangulated simple polygon with V vertices of which N
// lie on the outline: V - E + (T + 1) = 2 and 3T = 2E - N give E = 3V - N - 3
// lines and T = 2V - N - 2 triangles (no duplicates, no point on an outline line).
TEST_F(CalcTinTest, MakesAConstrainedDelaunayTinOnEveryKindOfPointSet)
{
    const PointSetCase cases[] = {
        {"uniform random", [] { LoadDocument(SquareOutline(100), UniformSites(1200, 0.5, 99.5, 1)); }},
        {"lattice, co-circular quadruples", [] { LoadDocument(SquareOutline(31), LatticeSites(30)); }},
        {"clustered", [] { LoadDocument(SquareOutline(100), ClusteredSites(5, 250, 3.0, 0.5, 99.5, 2)); }},
        {"concave comb, aligned tips", [] { LoadDocument(CombOutline(), UniformSites(1500, 0.3, 99.7, 3)); }},
        {"excluded points and an excluded outline corner",
         [] {
             LoadDocument(SquareOutline(100), UniformSites(600, 0.5, 99.5, 4));
             for (int32_t k = 5; k <= g_RndCount; k += 7) g_RndPoints[k].flag1 = 1;
             g_RndPoints[1].flag1 = 1;
             g_RndPoints[1].Z = 1.0;   // kept out with a height: a point without one is no corner
         }},
    };
    g_TriEditMode = TRI_EDIT_QUIET;
    for (const PointSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.load();
        PrepareOutline();
        CalcTin();
        ASSERT_EQ(g_TriValid, -1);
        const int32_t v = TinVertexCount(), n = g_BndList[0];
        EXPECT_EQ(g_TriLineCount, 3 * v - n - 3);
        EXPECT_EQ(static_cast<int32_t>(TriangleSet().size()), 2 * v - n - 2);
        EXPECT_EQ(CheckTin(), "");
        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].right, TRI_END_MARK);
        for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_NE(g_RndPoints[k].flag2, 2) << k;
    }
}

TEST_F(CalcTinTest, LeavesThePointsWhereTheyWereAndRepeatsItsTin)
{
    LoadDocument(SquareOutline(31), LatticeSites(30));
    PrepareOutline();
    std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 1 + g_RndCount);
    g_TriEditMode = TRI_EDIT_QUIET;
    CalcTin();
    const auto first = TriangleSet();
    EXPECT_TRUE(SameCoordinates(before));
    g_TriLineCount = 0;
    CalcTin();
    EXPECT_EQ(TriangleSet(), first);
}

// ---- The line limit and the tolerance ----------------------------------------------

// The line limit keeps room for the next triangle's two lines and the end record,
// so nothing is ever written past the line array's capacity.
TEST_F(CalcTinTest, LineLimitNeverWritesPastTheCapacity)
{
    LoadDocument(SquareOutline(100), UniformSites(300, 0.5, 99.5, 10));
    PrepareOutline();
    const SilentTinRuns silent;
    for (const int32_t capacity : {9, 10, 11, 57, 58, 59, 60}) {
        SCOPED_TRACE(capacity);
        ResizeTriLineArray(capacity + 40);
        g_TriLineCapacity = capacity;
        for (int32_t i = capacity; i < capacity + 40; ++i) g_TriLines[i] = stTriLine{7, 7, 7, 7, 7};
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = g_RndPoints[k].flag2 == 2 ? 0 : g_RndPoints[k].flag2;
        g_TriLineCount = 0;
        CalcTin();
        EXPECT_EQ(g_TriValid, 0);
        EXPECT_LE(g_TriLineCount, capacity - 2);
        for (int32_t i = capacity; i < capacity + 40; ++i) ASSERT_EQ(g_TriLines[i].flag, 7) << i;
    }
}

TEST(TinEpsilon, FollowsTheDuplicateTolerance)
{
    struct Case {
        double tolerance, eps;
    };
    for (const Case c : {Case{0.001, 2e-8}, Case{0.01, 4.3008e-7}, Case{0.0, 2.56e-7}, Case{-0.0005, 0.0}}) {
        SCOPED_TRACE(c.tolerance);
        EXPECT_NEAR(TinEpsilonFromTolerance(c.tolerance), c.eps, 1e-15);
    }
}

} // namespace
