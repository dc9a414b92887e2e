// Holes on the TIN: which lines a ring marks by lines and by triangles, cutting
// the TIN away inside a ring, and the hole-edge marks. Rings follow TIN edges, as
// the hole tools pick them.

#include "app/DataStore.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "tests/tin/HoleRings.h"
#include "tests/tin/TinArraysFixture.h"
#include "tin/Tin.h"
#include "tin/TinHoles.h"
#include "tin/TinReports.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace {

class TinHolesTest : public TinArraysTest, protected HoleRing {};

// The two kinds of hole that mark the TIN: by lines and by triangles.
struct HoleKind {
    const char* name;
    void (*mark)(int32_t ringSize);
};
const HoleKind kHoleKinds[] = {{"contour kind", [](int32_t size) { MarkLinesInSelectionPolygon(size, 0); }},
                               {"area and volume kind", MarkTrianglesInSelectionPolygon}};

TEST_F(TinHolesTest, MarkingByLinesTakesTheLinesInsideTheRingAndItsEdges)
{
    for (int which = 0; which < 5; ++which) {
        SCOPED_TRACE(kRings[which]);
        const int32_t size = Prepare(which);
        MarkLinesInSelectionPolygon(size, 0);
        int32_t marked = 0;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
            ASSERT_TRUE(SignsAgree(l)) << i;
            marked += Marked(l);
            if (RingEdge(s, e)) EXPECT_TRUE(Marked(l)) << i;
            else if (In(s) || In(e)) EXPECT_TRUE(Marked(l)) << i;
            else if (OnRing(s) && OnRing(e)) EXPECT_EQ(Marked(l), MidpointIn(s, e)) << i;
            else EXPECT_FALSE(Marked(l)) << i;
        }
        EXPECT_GT(marked, 0);
    }
}

TEST_F(TinHolesTest, MarkingByTrianglesTakesTheLinesWhoseRightTriangleIsInside)
{
    for (int which = 0; which < 5; ++which) {
        SCOPED_TRACE(kRings[which]);
        const int32_t size = Prepare(which);
        MarkTrianglesInSelectionPolygon(size);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            ASSERT_TRUE(SignsAgree(l)) << i;
            const stRndPoint &a = g_RndPoints[TriPoint(l.start)], &b = g_RndPoints[TriPoint(l.end)],
                             &c = g_RndPoints[TriPoint(l.right)];
            EXPECT_EQ(Marked(l), InsideRing(ring, (a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3)) << i;
        }
    }
}

TEST_F(TinHolesTest, CuttingRemovesTheTinInsideTheRingAndKeepsEveryTriangleOutside)
{
    for (int which = 0; which < 5; ++which) {
        SCOPED_TRACE(kRings[which]);
        const int32_t size = Prepare(which);
        const TriangleSetT outside = TrianglesBy(ring, false);
        // A line inside that is already a hole line is left alone.
        int32_t holeLine = 0;
        for (int32_t i = 1; i <= g_TriLineCount && !holeLine; ++i)
            if (In(g_TriLines[i].start) && In(g_TriLines[i].end)) holeLine = i;
        ASSERT_NE(holeLine, 0);
        stTriLine& h = g_TriLines[holeLine];
        h = stTriLine{-h.start, -h.end, -h.left, -h.right, 0};
        const stTriLine hole = h;
        g_RndPoints[ring[1]].state |= RND_STATE_PICK1;

        CutTinByHole(size);

        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].right, TRI_END_MARK);
        int32_t holesLeft = 0;
        std::set<std::pair<int32_t, int32_t>> sides;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            stTriLine& l = g_TriLines[i];
            if (l.start < 0) {
                ++holesLeft;
                EXPECT_TRUE(SameLineRecords({l}, {hole}));
                l.start = 0;   // left out of the triangles below
                continue;
            }
            EXPECT_EQ(l.flag, 0);
            EXPECT_FALSE(In(l.start) || In(l.end)) << i;
            sides.insert({std::min(l.start, l.end), std::max(l.start, l.end)});
        }
        EXPECT_EQ(holesLeft, 1);
        TriangleSetT kept;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            for (const int32_t apex : {l.left, l.right}) {
                if (l.start == 0 || apex == TRI_NO_SIDE) continue;
                std::array<int32_t, 3> t = {l.start, l.end, apex};
                std::sort(t.begin(), t.end());
                kept.insert(t);
            }
        }
        EXPECT_EQ(kept, outside);
        for (const auto& t : outside)
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(sides.count({t[k], t[(k + 1) % 3]}) || sides.count({t[(k + 1) % 3], t[k]}));
        EXPECT_EQ(g_PickList[0], 0);
        EXPECT_EQ(g_RndPoints[ring[1]].state & RND_STATE_PICK1, 0);
    }
}

TEST_F(TinHolesTest, EdgeMarksNameTheEndsOfHoleLines)
{
    const int32_t size = Prepare(1);
    MarkLinesInSelectionPolygon(size, 0);
    std::set<int32_t> ends;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        g_TriLines[i].flag = 7;
        for (const int32_t v : {g_TriLines[i].start, g_TriLines[i].end})
            if (v < 0) ends.insert(-v);
    }
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].attr = static_cast<uint8_t>(k % 3);
    ResetTinEdgeMarks();
    for (int32_t i = 1; i <= g_TriLineCount; ++i) ASSERT_EQ(g_TriLines[i].flag, 0);
    for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_EQ(g_RndPoints[k].attr, ends.count(k) ? 1 : 0) << k;
}

// The search grid that the heights, the mesh and the sections read, against every
// triangle of the TIN, over a ring marked by either kind: a triangle outside the
// ring is ground and answers its own plane height at its centroid (but along the
// contour kind's ring, where one whose owning line is a ring edge reads as hole);
// one inside lies in the hole and answers none.
// With the marks inverted the ground inside the ring answers.
TEST_F(TinHolesTest, TheSearchGridAnswersOnAllTheGroundAroundAHoleOfEitherKind)
{
    for (int which = 0; which < 5; ++which) {
        for (const HoleKind& kind : kHoleKinds) {
            for (const bool inverted : {false, true}) {
                SCOPED_TRACE(std::string(kRings[which]) + ", " + kind.name + (inverted ? ", inverted" : ""));
                kind.mark(Prepare(which));
                for (int32_t k = 1; k <= g_RndCount; ++k)   // a sloping, bent surface
                    g_RndPoints[k].Z = 20.0 + 0.3 * g_RndPoints[k].X - 0.1 * g_RndPoints[k].Y +
                                       0.01 * g_RndPoints[k].X * g_RndPoints[k].Y;
                if (inverted)
                    for (int32_t i = 1; i <= g_TriLineCount; ++i)
                        for (int32_t* v : {&g_TriLines[i].start, &g_TriLines[i].end, &g_TriLines[i].left,
                                           &g_TriLines[i].right})
                            if (*v != TRI_NO_SIDE) *v = -*v;
                CTriMeshSearch grid;
                ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
                grid.BuildWalk();
                stTriCursor cursor;
                for (const auto& t : TriangleSet()) {
                    const stRndPoint &a = g_RndPoints[t[0]], &b = g_RndPoints[t[1]], &c = g_RndPoints[t[2]];
                    const double x = (a.X + b.X + c.X) / 3, y = (a.Y + b.Y + c.Y) / 3;
                    const bool inside = InsideRing(ring, x, y);
                    // With the marks inverted, the triangles outside along the ring
                    // read as either: their lines on the ring are the hole's on one
                    // side and the ground's on the other.
                    if (inverted && !inside) continue;
                    double z = -12345.0, low = -12345.0, walked = -12345.0;
                    const int32_t line = grid.FindZ(x, y, &z);
                    // The lowest-surface query and a cursor's (the mesh's and the
                    // sections' way) answer alike.
                    EXPECT_EQ(grid.FindZInRange(x, y, &low), line);
                    EXPECT_EQ(grid.FindZ(x, y, &walked, &cursor), line);
                    EXPECT_EQ(low, z);
                    EXPECT_EQ(walked, z);
                    if (inside == inverted) {
                        // Around the contour kind's ring a triangle outside whose
                        // owning line is a ring edge reads as hole (IsGroundTriangle).
                        const bool contourRim = &kind != &kHoleKinds[1] && !inverted && line == 0;
                        if (contourRim) continue;
                        EXPECT_NE(line, 0) << "ground at (" << x << ", " << y << ") has no height";
                        EXPECT_NEAR(z, (a.Z + b.Z + c.Z) / 3, 1e-9) << "(" << x << ", " << y << ")";
                    } else {
                        EXPECT_EQ(line, 0) << "the hole answers at (" << x << ", " << y << ")";
                    }
                }
            }
        }
    }
}

// The holes-only area and volume reports against every triangle of the TIN, over
// a ring marked by either kind: they take the triangles the search grid reads as
// hole, which are those inside the ring (and for the contour kind the triangles
// outside whose owning line is a ring edge).
TEST_F(TinHolesTest, HolesOnlyReportsTakeTheTrianglesInsideTheRingOfEitherKind)
{
    constexpr double DL = 10.0;   // below every corner: the volume is the prism down to it
    for (int which = 0; which < 5; ++which) {
        for (const HoleKind& kind : kHoleKinds) {
            SCOPED_TRACE(std::string(kRings[which]) + ", " + kind.name);
            kind.mark(Prepare(which));
            for (int32_t k = 1; k <= g_RndCount; ++k)
                g_RndPoints[k].Z = 20.0 + 0.3 * g_RndPoints[k].X - 0.1 * g_RndPoints[k].Y;
            CTriMeshSearch grid;
            ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
            double area = 0.0, volume = 0.0;
            for (const auto& t : TriangleSet()) {
                const stRndPoint &a = g_RndPoints[t[0]], &b = g_RndPoints[t[1]], &c = g_RndPoints[t[2]];
                const double x = (a.X + b.X + c.X) / 3, y = (a.Y + b.Y + c.Y) / 3;
                double z = 0.0;
                const bool hole = grid.FindZ(x, y, &z) == 0;
                // The contour kind's triangles outside along the ring that read as hole
                // (IsGroundTriangle) count as the grid reads them.
                if (InsideRing(ring, x, y)) EXPECT_TRUE(hole) << "(" << x << ", " << y << ")";
                else if (&kind == &kHoleKinds[1]) EXPECT_FALSE(hole) << "(" << x << ", " << y << ")";
                if (!hole) continue;
                const double plan = std::fabs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y)) / 2;
                area += plan;
                volume += plan * ((a.Z + b.Z + c.Z) / 3 - DL);
            }
            double reported = 0.0, above = 0.0, below = 0.0;
            ASSERT_EQ(TinAreaReport(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, 1, 3, TIN_AREA_HORIZONTAL,
                                    nullptr, &reported, nullptr),
                      TIN_REPORT_DONE);
            EXPECT_NEAR(reported, area, 1e-6 * area);
            ASSERT_EQ(TinVolumeReport(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, 1, 3, nullptr, DL, &above,
                                      &below, nullptr),
                      TIN_REPORT_DONE);
            EXPECT_NEAR(above + below, volume, 1e-6 * volume);
        }
    }
}

} // namespace
