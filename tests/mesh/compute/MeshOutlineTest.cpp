// The TIN outline over the mesh grid: the vertex and crossing records with their
// coded places, elevations along the outline, the calculation area, and the
// OUTLINE and PLANLINE arrays they fill. A square outline over a 40 x 40 grid
// of 10 m pitches, frame at the origin without rotation (X = v, Y = u).

#include "mesh/MeshOutline.h"

#include "tests/mesh/MeshComputeSupport.h"

#include <gtest/gtest.h>

namespace {

class MeshOutlineTest : public MeshComputeTest {
protected:
    void SetUp() override
    {
        MeshComputeTest::SetUp();
        // Outline 1 (0, 0) -> 2 (25, 0) -> 3 (25, 25) -> 4 (0, 25), heights 10, 20, 30, 40.
        LoadTin({{0, 0, 10}, {25, 0, 20}, {25, 25, 30}, {0, 25, 40}}, std::vector<TinTriangle>{{1, 2, 3}, {1, 3, 4}});
        SetRing({1, 2, 3, 4});
        SetMeshFrame(0, 0, 0, 40, 40, 10, 10);
    }
    void SetRing(const std::vector<int32_t>& ring)
    {
        g_BndList[0] = static_cast<int32_t>(ring.size());
        for (size_t i = 0; i < ring.size(); ++i) g_BndList[i + 1] = ring[i];
        g_BndList[ring.size() + 1] = ring.empty() ? 0 : ring[0];
    }
};

} // namespace

TEST_F(MeshOutlineTest, VerticesAndCrossingsCarryTheirPlaceInTheGrid)
{
    ASSERT_EQ(CalcMeshOutlineCrossings(0), MESH_OUTLINE_DONE);
    const std::vector<stMeshOutlinePt> r = OutlineRecords(g_MeshOutlineMem, g_MeshOutlineCount + 1);
    ASSERT_EQ(g_MeshOutlineCount, 4 * 4);   // each side: its start and three grid lines
    // Side 1 runs along row line 1 (Y = 0): parallel to every row line, so only the
    // column lines X = 0, 10, 20 cross it, the first at its start.
    struct Expect {
        double x, y, z, dist;
        int32_t col, row, kind;
    };
    const Expect side1[] = {
        {0, 0, 10, 0, 1, 1, MESH_KIND_BOUNDARY},   // the origin
        {0, 0, 10, 0, 1, -1, MESH_KIND_CROSSING},
        {10, 0, 14, 10, 2, -1, MESH_KIND_CROSSING},
        {20, 0, 18, 20, 3, -1, MESH_KIND_CROSSING},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r[i].X, side1[i].x, 1e-12);
        EXPECT_NEAR(r[i].Y, side1[i].y, 1e-12);
        EXPECT_NEAR(r[i].Z, side1[i].z, 1e-12);
        EXPECT_EQ(r[i].PlanZ, r[i].Z);
        EXPECT_NEAR(r[i].Dist, side1[i].dist, 1e-12);
        EXPECT_EQ(r[i].Col, side1[i].col);
        EXPECT_EQ(r[i].Row, side1[i].row);
        EXPECT_EQ(r[i].Kind, side1[i].kind);
    }
    // Side 2 (X = 25) crosses the row lines Y = 0, 10, 20 inside cell column 3.
    EXPECT_EQ(r[4].Kind, MESH_KIND_BOUNDARY);   // (25, 0) lies on the grid's edge Y = 0
    EXPECT_EQ(r[4].Col, 3);
    EXPECT_EQ(r[4].Row, 1);
    for (int i = 5; i < 8; ++i) {
        EXPECT_EQ(r[i].Row, i - 4);
        EXPECT_EQ(r[i].Col, -3);
        EXPECT_NEAR(r[i].Z, 20 + (i - 5) * 10 * 10 / 25.0, 1e-12);
    }
    // The record after the last repeats the first.
    EXPECT_EQ(r[16].X, r[0].X);
    EXPECT_EQ(r[16].Kind, r[0].Kind);
}

TEST_F(MeshOutlineTest, ThreeOutlinePointsChangeNothing)
{
    ASSERT_EQ(CalcMeshOutlineCrossings(0), MESH_OUTLINE_DONE);
    SetRing({1, 2, 3});
    EXPECT_EQ(CalcMeshOutlineCrossings(0), MESH_OUTLINE_TOO_FEW);
    EXPECT_EQ(CalcMeshOutlineCrossings(1), MESH_OUTLINE_TOO_FEW);
    EXPECT_EQ(g_MeshOutlineCount, 16);
    EXPECT_EQ(g_MeshPlanListCount, 0);
    SetRing({1, 2, 3, 99});   // a point that is not loaded
    EXPECT_EQ(CalcMeshOutlineCrossings(0), MESH_OUTLINE_TOO_FEW);
}

TEST_F(MeshOutlineTest, TheAreaDropsCrossingsAndMarksVerticesOutside)
{
    SetMeshArea({{5, -5}, {30, -5}, {30, 30}, {5, 30}});   // X from 5: the outline's west side is outside
    ASSERT_EQ(CalcMeshOutlineCrossings(0), MESH_OUTLINE_DONE);
    const std::vector<stMeshOutlinePt> r = OutlineRecords(g_MeshOutlineMem, g_MeshOutlineCount);
    int vertices = 0;
    for (const stMeshOutlinePt& p : r) {
        if (p.Kind == MESH_KIND_CROSSING) {
            EXPECT_GE(p.X, 5) << "a crossing outside the area";
        } else {
            ++vertices;
            const bool outside = p.X < 5;
            EXPECT_EQ(p.Kind, outside ? MESH_KIND_OUTSIDE : MESH_KIND_INSIDE);
            if (outside) EXPECT_EQ(p.Col + p.Row, 0);
        }
    }
    EXPECT_EQ(vertices, 4);
}

TEST_F(MeshOutlineTest, EachPlanRunAddsAClosedPolylineWithItsEntry)
{
    ASSERT_EQ(CalcMeshOutlineCrossings(1), MESH_OUTLINE_DONE);
    ASSERT_EQ(CalcMeshOutlineCrossings(1), MESH_OUTLINE_DONE);
    ASSERT_EQ(g_MeshPlanListCount, 2);
    const stMeshPlanEntry &a = g_MeshPlanList[1], &b = g_MeshPlanList[2];
    EXPECT_EQ(a.First, 1);
    EXPECT_EQ(a.Last, 16);
    EXPECT_EQ(b.First, 18);   // after a's counted closing copy
    EXPECT_EQ(b.Last, 33);
    EXPECT_EQ(a.Number, 1);
    EXPECT_EQ(b.Number, 2);
    EXPECT_EQ(g_MeshPlanOutlineCount, 34);
    const std::vector<stMeshOutlinePt> r = OutlineRecords(g_MeshPlanOutlineMem, g_MeshPlanOutlineCount);
    for (const stMeshPlanEntry* e : {&a, &b}) {
        EXPECT_EQ(r[static_cast<size_t>(e->Last)].X, r[static_cast<size_t>(e->First - 1)].X);
        EXPECT_EQ(r[static_cast<size_t>(e->Last)].Kind, r[static_cast<size_t>(e->First - 1)].Kind);
    }
}

TEST(MeshSegmentCrossing, FollowsTheToleranceRules)
{
    struct Case {
        const char* name;
        double p[4], q[4];
        bool found;
        double x, y;
    };
    const Case cases[] = {
        {"plain crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, true, 5, 5},
        {"axis-parallel pair", {5, -1, 5, 9}, {0, 3, 10, 3}, true, 5, 3},
        {"reverse axis-parallel pair", {0, 3, 10, 3}, {5, -1, 5, 9}, true, 5, 3},
        {"parallel", {0, 0, 10, 0}, {0, 1, 10, 1}, false, 0, 0},
        {"collinear", {0, 0, 10, 0}, {5, 0, 20, 0}, false, 0, 0},
        {"beyond the segment's end", {0, 0, 4, 0}, {5, -5, 5, 5}, false, 0, 0},
        {"at an end", {0, 0, 5, 0}, {5, -5, 5, 5}, true, 5, 0},
        {"within the coincidence of an end", {0, 0, 4.9995, 0}, {5, -5, 5, 5}, true, 5, 0},
        {"a segment shorter than the tolerance", {0, 0, 0.0005, 0}, {0, -5, 0, 5}, false, 0, 0},
        // Within the axis tolerance of a line's direction, yet from one side of it to the other.
        {"nearly along a line, across it", {0, -0.00005, 80, 0.00005}, {0, 0, 60, 0}, true, 40, 0},
        {"nearly along an axis, across a line of the other", {0, -0.00005, 80, 0.00005}, {60, -5, 60, 5}, true, 60,
         0.000025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x = 0, y = 0;
        EXPECT_EQ(CrossMeshSegment(c.p[0], c.p[1], c.p[2], c.p[3], c.q[0], c.q[1], c.q[2], c.q[3], MESH_OUTLINE_TOLS,
                                   &x, &y),
                  c.found);
        if (c.found) {
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        }
    }
}
