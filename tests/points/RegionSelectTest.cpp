// Region selection of the valid/invalid region editor: the cone and sphere
// tests at their limits, the swept cone, the click and rectangle gestures in a
// plan view, and which of two close points a click takes in plan and in 3D.

#include "points/RegionPick.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "points/RegionRange.h"
#include "points/VisiblePoints.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/PlanView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const double kUp[3] = {0, 1, 0};   // the identity frame's axis row: straight up

bool Selected(int i) { return (g_RndPoints[i].state & RND_STATE_SELECTED) != 0; }

// A plan view of 200 x 150 pixels at 10 pixels a metre around the origin:
// world (X, Y) shows at (100 + 10 Y, 75 - 10 X).
class RegionSelectPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100);
        g_VisiblePointCount = 0;
        LoadPlanView(200, 150, 10.0, 0.0, 0.0);
    }
    void TearDown() override { FreeDocumentArrays(); }
    static POINT At(double X, double Y) { return {100 + static_cast<LONG>(10 * Y), 75 - static_cast<LONG>(10 * X)}; }
};

}  // namespace

TEST(RegionCone, FortyFiveDegreesAroundTheAxis)
{
    const double c[3] = {0, 0, 0};
    struct ConeCase {
        const char* name;
        double X, Y, Z;
        bool in;
    } const kCases[] = {
        {"1.0 up, 0.99 aside", 0.99, 0, 1.0, true},
        {"1.0 up, 1.01 aside", 0, 1.01, 1.0, false},
        {"the apex itself", 0, 0, 0, false},
        {"straight below", 0, 0, -1, false},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        const double p[3] = {k.X, k.Y, k.Z};
        EXPECT_EQ(ConeContains(p, c, kUp, 0, 1.0, false, 0), k.in);
    }
}

TEST(RegionCone, SweptConeCoversTheSegment)
{
    std::vector<stRndPoint> pts(4);
    for (auto& p : pts) ClearRndPoint(&p);
    pts[1].X = 5, pts[1].Z = 1;    // over the middle of the segment
    pts[2].X = 12, pts[2].Z = 1;   // beyond its far end
    pts[3].X = -0.5, pts[3].Z = 1; // behind its start, inside the cone at c
    const double c[3] = {0, 0, 0}, u[3] = {1, 0, 0};
    EXPECT_EQ(MarkPointsInSweptCone(pts.data(), 3, c, kUp, 0, 1.0, false, 0, u, 10), 2);
    EXPECT_NE(pts[1].state & RND_STATE_SELECTED, 0);
    EXPECT_EQ(pts[2].state & RND_STATE_SELECTED, 0);
    EXPECT_NE(pts[3].state & RND_STATE_SELECTED, 0);
}

TEST_F(RegionSelectPlan, SphereTakesItsRadiusAndRestsOnTheLowestPoint)
{
    // Point 1 lies under the cursor; the others are at least 5 pixels away.
    LoadTestPoints({{0, 0, 10, "P"}, {1, 0, 10, "d 1.0"}, {1.001, 0, 10, "d 1.001"}, {0, 0.5, 10, "no range"}});
    g_RndPoints[4].state = RND_STATE_OUT_OF_RANGE;
    stRegionShape s;
    s.sphere = 1;
    EXPECT_EQ(SelectByShape(s, At(0, 0), At(0, 0), 0), 2);
    EXPECT_TRUE(s.shown);
    EXPECT_TRUE(Selected(1));
    EXPECT_TRUE(Selected(2));
    EXPECT_FALSE(Selected(3));
    EXPECT_FALSE(Selected(4));

    // 最下点指定: the sphere rests on the picked point.
    LoadTestPoints({{0, 0, 10, "P"}, {0.6, 0, 9.5, "0.5 below"}, {0.6, 0, 10.5, "0.5 above"}});
    stRegionShape rest;
    rest.sphere = rest.lowest = 1;
    SelectByShape(rest, At(0, 0), At(0, 0), 0);
    EXPECT_DOUBLE_EQ(rest.centre[2], 11.0);
    EXPECT_FALSE(Selected(2));
    EXPECT_TRUE(Selected(3));
}

TEST_F(RegionSelectPlan, EightPixelsIsAClickNineARectangle)
{
    LoadTestPoints({{0, 0, 0, "a"}, {0, 0.5, 0, "b"}, {0, 3, 0, "far"}});
    stRegionShape s;
    const POINT press = At(0, -0.2), current = At(0, 0.6);   // 8 pixels apart
    EXPECT_EQ(SelectByShape(s, press, current, 8), 1);
    EXPECT_TRUE(Selected(2));   // nearest the release
    EXPECT_FALSE(Selected(1));

    for (int i = 1; i <= 3; ++i) g_RndPoints[i].state = 0;
    const POINT wide{press.x, press.y - 1};
    EXPECT_EQ(SelectByShape(s, wide, {current.x, current.y + 1}, 9), 2);
    EXPECT_TRUE(Selected(1));
    EXPECT_TRUE(Selected(2));
    EXPECT_FALSE(Selected(3));
}

TEST(RegionPick, CloseCandidatesCompeteByKey)
{
    // Two points 2 pixels apart under the cursor and one 10 pixels away.
    struct PickCase {
        const char* name;
        double key1, key2;
        int32_t want;
    } const kCases[] = {
        {"plan: the lower (first)", 5.0, 7.0, 1},
        {"plan: the lower (second)", 7.0, 5.0, 2},
        {"equal keys: the later", 5.0, 5.0, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const stScreenProbe probes[] = {{}, {50, 50, c.key1, true}, {51, 51, c.key2, true}, {60, 50, -100, true}};
        EXPECT_EQ(ChooseScreenPoint(probes, 3, 50, 50, REGION_CLICK_RADIUS), c.want);
    }
    const stScreenProbe hidden[] = {{}, {50, 50, 0, false}, {100, 100, 0, true}};
    EXPECT_EQ(ChooseScreenPoint(hidden, 2, 50, 50, REGION_CLICK_RADIUS), 0);
}
