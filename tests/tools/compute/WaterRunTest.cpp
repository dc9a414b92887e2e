// The water-run square: each dragged corner rebuilds a square, and the spacing
// and rotation follow from A and B. Pure computation.

#include "tools/WaterRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Corner {
    double X, Y;
};

// A square: C = B + turn(A - B), D = A + turn(A - B), turn(v) = (-v_Y, v_X).
void ExpectSquare(const stFlowSettings& s)
{
    const double tx = -(s.aY - s.bY), ty = s.aX - s.bX;
    EXPECT_NEAR(s.cX, s.bX + tx, 1e-9);
    EXPECT_NEAR(s.cY, s.bY + ty, 1e-9);
    EXPECT_NEAR(s.dX, s.aX + tx, 1e-9);
    EXPECT_NEAR(s.dY, s.aY + ty, 1e-9);
}

stFlowSettings SquareFromOrigin()
{
    stFlowSettings s = g_FlowDefaults;
    s.bY = 10.0;   // A at the origin, B 10 m east
    FlowSquareCorners(s);
    return s;
}

} // namespace

TEST(WaterRunSquare, EachCornerDragRebuildsTheSquare)
{
    struct Case {
        int32_t state;
        Corner to;
        Corner a, b;   // expected afterwards
    };
    const Case cases[] = {
        {FLOW_DRAG_B, {3, 4}, {0, 0}, {3, 4}},
        // The diagonal from A: B and D on either side of it.
        {FLOW_DRAG_C, {20, 20}, {0, 0}, {0, 20}},
        // The side from A: B turned from it by -90 degrees.
        {FLOW_DRAG_D, {0, 30}, {0, 0}, {-30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        stFlowSettings s = SquareFromOrigin();
        FlowDragCorner(s, c.state, c.to.X, c.to.Y, 0.0);
        if (c.state == FLOW_DRAG_B) FlowSquareCorners(s);
        EXPECT_NEAR(s.aX, c.a.X, 1e-9);
        EXPECT_NEAR(s.aY, c.a.Y, 1e-9);
        EXPECT_NEAR(s.bX, c.b.X, 1e-9);
        EXPECT_NEAR(s.bY, c.b.Y, 1e-9);
        ExpectSquare(s);
    }
}

TEST(WaterRunSquare, DraggingAMovesTheWholeSquareAlongItsRotation)
{
    stFlowSettings s = g_FlowDefaults;
    s.count = 5;
    s.interval = 2.5;
    s.rotation = 90.0;   // B - A towards +X
    FlowDragCorner(s, FLOW_DRAG_A, 100.0, 200.0, 7.0);
    EXPECT_EQ(s.aZ, 7.0);
    EXPECT_NEAR(s.bX, 110.0, 1e-9);
    EXPECT_NEAR(s.bY, 200.0, 1e-9);
}

TEST(WaterRunSquare, SpacingAndRotationComeFromAAndB)
{
    struct Case {
        Corner b;
        int32_t count;
        int32_t keptCount;
        double interval, rotation;
    };
    const Case cases[] = {
        {{0, 8}, 5, 5, 2.0, 0.0},         // B due east: 0 degrees
        {{8, 0}, 5, 5, 2.0, 90.0},        // north
        {{0, -9}, 10, 10, 1.0, 180.0},
        {{-3, 0}, 0, 2, 3.0, 270.0},      // count below 2 drawn as 2
        {{-6, 6}, 15, 10, std::hypot(6, 6) / 9, 315.0},
    };
    for (const Case& c : cases) {
        stFlowSettings s = g_FlowDefaults;
        s.bX = c.b.X;
        s.bY = c.b.Y;
        s.count = c.count;
        FlowTakeSquare(s);
        EXPECT_EQ(s.count, c.keptCount);
        EXPECT_NEAR(s.interval, c.interval, 1e-9);
        EXPECT_NEAR(s.rotation, c.rotation, 1e-9);
        // Placing B again from the result gives the same B.
        FlowPlaceB(s);
        EXPECT_NEAR(s.bX, c.b.X, 1e-9);
        EXPECT_NEAR(s.bY, c.b.Y, 1e-9);
    }
}
