// Solar panel tables on small hand-made TINs: the heights of posts and face on
// flat and sloping ground, posts off the TIN, tables that cannot stand, the
// numbering, and the conversions into points with hole-marked lines and into
// drawing elements.

#include "app/DataStore.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/tools/compute/FarTin.h"
#include "tools/SolarPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A square TIN from X -100 to xMax and Y -100 to 100 over the plane z = 10 + slope x X.
void LoadPlane(double slope, double xMax = 100)
{
    TestTin t;
    const auto z = [slope](double x) { return 10 + slope * x; };
    const int32_t a = t.AddPoint(-100, -100, z(-100)), b = t.AddPoint(-100, 100, z(-100));
    const int32_t c = t.AddPoint(xMax, 100, z(xMax)), d = t.AddPoint(xMax, -100, z(xMax));
    t.AddTriangle(a, b, c);
    t.AddTriangle(a, c, d);
    t.MakeLines();
    LoadTestTin(t);
}

// Room for a table's records in the drawing's store, as the command's room check makes it.
bool MakeRoom()
{
    const int32_t wanted = g_DxfVertexCount + 100;
    if (g_DxfVertexCapacity >= wanted) return true;
    if (ResizeDxfVertexArray(wanted) != 0) return false;
    g_DxfVertexCapacity = wanted;
    return true;
}

class SolarPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (stSolarPanel& p : g_SolarPanels) p.number = 0;
    }
    void TearDown() override
    {
        g_SolarPanelCount = 0;
        FreeDocumentArrays();
    }
};

} // namespace

TEST_F(SolarPanelTest, FlatGroundGivesTheTableItsHeights)
{
    LoadPlane(0);
    ASSERT_EQ(LayoutSolarPanel(0, 0, 1), SOLAR_LAID_OUT);
    const stSolarPanel& p = g_SolarPanels[1];
    EXPECT_EQ(p.number, 1);
    for (const stSolarPost& post : p.posts) {
        EXPECT_DOUBLE_EQ(post.groundZ, 10);
        EXPECT_NEAR(post.topZ, 10.7, 1e-12);
    }
    EXPECT_NEAR(p.corners[0].Z, 11.2, 1e-12);
    EXPECT_NEAR(p.corners[1].Z, 11.2, 1e-12);
    EXPECT_NEAR(p.corners[2].Z, 12.2801, 1e-12);
    EXPECT_NEAR(p.corners[3].Z, 12.2801, 1e-12);
    EXPECT_DOUBLE_EQ(p.corners[2].X, 2.9675);
    EXPECT_DOUBLE_EQ(p.corners[2].Y, 12.542);
    const double columns[4] = {1.171, 4.671, 7.871, 11.371};
    for (int k = 0; k < SOLAR_POSTS; ++k) {
        EXPECT_NEAR(p.posts[k].Y, columns[k % 4], 1e-12);
        EXPECT_DOUBLE_EQ(p.posts[k].X, k < 4 ? 0.6 : 2.4);
    }
}

TEST_F(SolarPanelTest, PostTopsFollowTheFrontOrTheBackGround)
{
    struct Case {
        const char* name;
        double slope;
        double top;
    } cases[] = {
        {"ground rising northwards: 0.7 over the front edge", 0.1, 10 + 0.7},
        {"ground falling northwards: 0.15 over the back posts", -0.1, 10 - 0.24 + 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPlane(c.slope);
        ASSERT_EQ(LayoutSolarPanel(0, 0, 1), SOLAR_LAID_OUT);
        EXPECT_NEAR(g_SolarPanels[1].posts[0].topZ, c.top, 1e-9);
        EXPECT_NEAR(g_SolarPanels[1].posts[0].groundZ, 10 + 0.06 * c.slope / 0.1, 1e-9);
    }
}

TEST_F(SolarPanelTest, PostsOffTheTinAndTablesThatCannotStand)
{
    // The TIN ends between the rows: the back posts stand as high as the front ones.
    LoadPlane(0.1, 1.5);
    ASSERT_EQ(LayoutSolarPanel(0, 0, 1), SOLAR_LAID_OUT);
    for (int k = 4; k < SOLAR_POSTS; ++k) EXPECT_NEAR(g_SolarPanels[1].posts[k].groundZ, 10.06, 1e-9);

    // No post on the TIN, or a front edge beside it.
    EXPECT_EQ(LayoutSolarPanel(500, 0, 1), SOLAR_OFF_TIN);
    LoadPlane(0, 1.5);
    EXPECT_EQ(LayoutSolarPanel(-100.3, -10, 1), SOLAR_OFF_TIN);
}

TEST_F(SolarPanelTest, NumbersFollowTheHighestInTheTable)
{
    LoadPlane(0);
    for (int32_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(LayoutSolarPanel(10.0 * i, 0, i), SOLAR_LAID_OUT);
        g_SolarPanelCount = i;
    }
    EXPECT_EQ(g_SolarPanels[3].number, 3);
    g_SolarPanels[2].number = 40;
    ASSERT_EQ(LayoutSolarPanel(50, 0, 4), SOLAR_LAID_OUT);
    EXPECT_EQ(g_SolarPanels[4].number, 41);
    // Table 4 dropped (the count stays 3): the next one in its slot is numbered past it.
    ASSERT_EQ(LayoutSolarPanel(60, 0, 4), SOLAR_LAID_OUT);
    EXPECT_EQ(g_SolarPanels[4].number, 42);
}

TEST_F(SolarPanelTest, ConversionsAppendPointsLinesAndDrawingElements)
{
    LoadPlane(0);
    ASSERT_EQ(LayoutSolarPanel(0, 0, 1), SOLAR_LAID_OUT);
    g_SolarPanelCount = 1;
    const int32_t points = g_RndCount, lines = g_TriLineCount;
    ASSERT_TRUE(SolarPanelToPointsAndTin(1));
    ASSERT_EQ(g_RndCount, points + 20);
    ASSERT_EQ(g_TriLineCount, lines + 14);
    const stSolarPanel& p = g_SolarPanels[1];
    EXPECT_EQ(p.corners[0].point, points + 1);
    EXPECT_STREQ(g_RndPoints[points + 1].name, "_F");
    EXPECT_STREQ(g_RndPoints[p.posts[0].topPoint].name, "_N");
    EXPECT_EQ(g_RndPoints[p.posts[7].footPoint].Z, p.posts[7].groundZ);
    for (int32_t i = points + 1; i <= g_RndCount; ++i) EXPECT_EQ(g_RndPoints[i].flag1, 1);
    for (int32_t k = lines + 1; k <= g_TriLineCount; ++k) {
        const stTriLine& l = g_TriLines[k];
        EXPECT_LT(l.start, 0);
        EXPECT_LT(l.end, 0);
        EXPECT_EQ(l.left, l.right);
        EXPECT_GT(-l.start, points);
    }
    // The face's first triangle: C0 -> C1 with C2.
    EXPECT_EQ(g_TriLines[lines + 1].start, -p.corners[0].point);
    EXPECT_EQ(g_TriLines[lines + 1].right, -p.corners[2].point);
    EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, -1);   // the end record

    const int32_t vertices = g_DxfVertexCount;
    ASSERT_TRUE(SolarPanelToVectorData(1, MakeRoom));
    ASSERT_TRUE(SolarPanelToVectorData(1, MakeRoom));   // twice: twice the records
    ASSERT_EQ(g_DxfVertexCount, vertices + 42);
    EXPECT_FALSE(SolarPanelToVectorData(1, [] { return false; }));   // no room: nothing appended
    ASSERT_EQ(g_DxfVertexCount, vertices + 42);
    auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    ASSERT_NE(v, nullptr);
    const stDxfVertex* first = &v[vertices + 1];
    int elements = 0;
    for (int k = 0; k < 21; ++k) {
        elements += first[k].kind == DXF_KIND_FIRST;
        EXPECT_EQ(first[k].colour, 8);
        EXPECT_EQ(first[k].layer, -999);
    }
    EXPECT_EQ(elements, 9);   // the outline and eight posts
    EXPECT_EQ(first[4].X, first[0].X);   // the outline is closed
    EXPECT_EQ(first[6].Z, p.posts[0].groundZ);
    GlobalUnlock(g_DxfVertices);
}

// Tables on a rolling TIN at survey coordinates: corners and posts at the
// table's measures from the base point, every post on the TIN's height there,
// and the post tops from the highest ground along the front edge (worked out
// here from where the edge crosses the triangles' sides) or the back posts'.
TEST_F(SolarPanelTest, FarCoordinatesPostsAndFaceFollowTheTin)
{
    const TestTin tin = JitteredGrid(10, 10, 10.0, 1.5, 11, Rolling, FAR_X, FAR_Y);
    LoadTestTin(tin);
    const double bases[][2] = {{12.3, 20.7}, {41.05, 63.2}, {70.0, 5.5}, {55.55, 80.0}, {23.0, 44.4}};
    int frontRule = 0, backRule = 0;
    for (const auto& base : bases) {
        const double a = FAR_X + base[0], b = FAR_Y + base[1];
        SCOPED_TRACE(base[0]);
        ASSERT_EQ(LayoutSolarPanel(a, b, 1), SOLAR_LAID_OUT);
        const stSolarPanel& p = g_SolarPanels[1];
        const double cornerXY[4][2] = {{a, b}, {a, b + 12.542}, {a + 2.9675, b + 12.542}, {a + 2.9675, b}};
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(p.corners[c].X, cornerXY[c][0], 1e-9);
            EXPECT_NEAR(p.corners[c].Y, cornerXY[c][1], 1e-9);
        }
        const double columns[4] = {1.171, 4.671, 7.871, 11.371};
        double back = -1e300;
        for (int k = 0; k < SOLAR_POSTS; ++k) {
            const stSolarPost& post = p.posts[k];
            EXPECT_NEAR(post.X, a + (k < 4 ? 0.6 : 2.4), 1e-9) << k;
            EXPECT_NEAR(post.Y, b + columns[k % 4], 1e-9) << k;
            double z = 0;
            ASSERT_TRUE(TriangleHeight(tin, post.X, post.Y, &z));
            EXPECT_NEAR(post.groundZ, z, 1e-6) << k;
            if (k >= 4) back = std::max(back, z);
        }
        // The front edge X = a from Y = b to b + 12.542: its ends and its crossings of the triangles' sides.
        double front = -1e300, z = 0;
        for (double y : {b, b + 12.542})
            if (TriangleHeight(tin, a, y, &z)) front = std::max(front, z);
        for (const auto& tri : tin.triangles)
            for (int i = 0; i < 3; ++i) {
                const stRndPoint &u = tin.points[tri[i]], &w = tin.points[tri[(i + 1) % 3]];
                if ((u.X - a) * (w.X - a) > 0 || u.X == w.X) continue;
                const double t = (a - u.X) / (w.X - u.X), y = u.Y + t * (w.Y - u.Y);
                if (y >= b && y <= b + 12.542) front = std::max(front, u.Z + t * (w.Z - u.Z));
            }
        const double top = back >= front ? front + 0.7 : back + 0.15;
        ++(back >= front ? frontRule : backRule);
        for (const stSolarPost& post : p.posts) EXPECT_NEAR(post.topZ, top, 1e-6);
        EXPECT_NEAR(p.corners[0].Z, top + 0.5, 1e-6);
        EXPECT_NEAR(p.corners[1].Z, top + 0.5, 1e-6);
        EXPECT_NEAR(p.corners[2].Z, top + 1.5801, 1e-6);
        EXPECT_NEAR(p.corners[3].Z, top + 1.5801, 1e-6);
    }
    EXPECT_GT(frontRule, 0);
    EXPECT_GT(backRule, 0);
}
