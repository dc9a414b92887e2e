// Water paths over made TINs: a uniform plane against the analytic steepest
// descent, a V valley, a pit, flat ground and points off the TIN; the arrow
// spacing along a path and the seeding of a square. Pure computation.

#include "tests/tin/TestTin.h"
#include "tests/support/TriangleWeights.h"
#include "tests/tools/compute/FarTin.h"
#include "tools/FlowLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

struct Path {
    std::vector<stFlowPoint> pts;   // seed, then the end of every piece
    size_t pieces = 0;
};

struct Traced {
    std::vector<Path> paths;
    std::vector<char> started;
};

Traced Trace(const TestTin& t, const std::vector<stFlowPoint>& seeds)
{
    CFlowTin tin;
    EXPECT_TRUE(tin.Build(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()));
    Traced r;
    r.paths.resize(seeds.size());
    TraceFlowPaths(tin, seeds.data(), static_cast<int32_t>(seeds.size()),
                   [&](int32_t seed, const stFlowPoint& from, const stFlowPoint& to) {
                       Path& p = r.paths[seed];
                       if (p.pts.empty())
                           p.pts.push_back(from);
                       // Pieces join end to start.
                       EXPECT_NEAR(from.X, p.pts.back().X, 1e-9);
                       EXPECT_NEAR(from.Y, p.pts.back().Y, 1e-9);
                       p.pts.push_back(to);
                       ++p.pieces;
                   },
                   &r.started);
    return r;
}

double PlaneZ(double x, double y) { return 100.0 - 0.3 * x - 0.1 * y; }

}  // namespace

TEST(FlowLines, PlaneGivesOneStraightPathAlongTheSteepestDescent)
{
    const TestTin t = JitteredGrid(10, 10, 10.0, 1.5, 7, PlaneZ);
    const stFlowPoint seed{23.0, 31.0, PlaneZ(23.0, 31.0)};
    const Traced r = Trace(t, {seed});
    ASSERT_EQ(r.started[0], 1);
    const Path& p = r.paths[0];
    ASSERT_GE(p.pieces, 5u);
    // Downhill direction (0.3, 0.1) normalised; every point on that ray, heights
    // on the plane, distances strictly increasing (no triangle entered twice).
    const double n = std::hypot(0.3, 0.1), ux = 0.3 / n, uy = 0.1 / n;
    double last = -1.0;
    for (const stFlowPoint& q : p.pts) {
        const double along = (q.X - seed.X) * ux + (q.Y - seed.Y) * uy;
        const double across = -(q.X - seed.X) * uy + (q.Y - seed.Y) * ux;
        EXPECT_NEAR(across, 0.0, 1e-9);
        EXPECT_NEAR(q.Z, PlaneZ(q.X, q.Y), 1e-9);
        EXPECT_GT(along, last);
        last = along;
    }
    // It ends on the TIN's edge X = 100.
    EXPECT_NEAR(p.pts.back().X, 100.0, 1e-9);
    // One piece per triangle crossed: no two pieces end in one triangle's inside.
    EXPECT_LE(p.pieces, 2u * 10u * 2u);
}

TEST(FlowLines, FlatGroundAndPointsOffTheTinGiveNothing)
{
    const TestTin flat = JitteredGrid(4, 4, 10.0, 1.0, 3, [](double, double) { return 5.0; });
    const Traced r = Trace(flat, {{15, 15, 5}, {-5, 15, 5}, {15, 45, 5}});
    for (size_t i = 0; i < r.paths.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.paths[i].pieces, 0u);
        EXPECT_EQ(r.started[i], 0);
    }
    const TestTin plane = JitteredGrid(4, 4, 10.0, 1.0, 3, PlaneZ);
    EXPECT_EQ(Trace(plane, {{-1, 15, 0}}).paths[0].pieces, 0u);
}

TEST(FlowLines, ValleyPathReachesTheValleyLineAndFollowsItDown)
{
    // Valley along Y = 50, falling towards X = 0; its sides drain onto it.
    auto z = [](double x, double y) { return 0.6 * std::fabs(y - 50.0) + 0.2 * x; };
    const TestTin t = JitteredGrid(10, 10, 10.0, 0.0, 11, z);
    const Traced r = Trace(t, {{75.0, 23.0, z(75.0, 23.0)}});
    const Path& p = r.paths[0];
    ASSERT_GE(p.pieces, 2u);
    size_t onValley = p.pts.size();
    for (size_t i = 0; i < p.pts.size(); ++i)
        if (std::fabs(p.pts[i].Y - 50.0) < 1e-9) {
            onValley = i;
            break;
        }
    ASSERT_LT(onValley, p.pts.size());
    for (size_t i = onValley; i < p.pts.size(); ++i) {
        EXPECT_NEAR(p.pts[i].Y, 50.0, 1e-6);
        if (i > onValley)
            EXPECT_LT(p.pts[i].X, p.pts[i - 1].X);
    }
    EXPECT_NEAR(p.pts.back().X, 0.0, 1e-6);
}

TEST(FlowLines, PathEndsInAPit)
{
    auto z = [](double x, double y) { return (x - 50.0) * (x - 50.0) + (y - 40.0) * (y - 40.0); };
    const TestTin t = JitteredGrid(10, 10, 10.0, 0.0, 5, z);
    double seedZ = 0.0;
    ASSERT_GT(TinHeightAtPoint(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount(), 83.0, 77.0, &seedZ), 0);
    const Traced r = Trace(t, {{83.0, 77.0, seedZ}});
    const Path& p = r.paths[0];
    ASSERT_GE(p.pieces, 2u);
    EXPECT_NEAR(p.pts.back().X, 50.0, 1e-9);
    EXPECT_NEAR(p.pts.back().Y, 40.0, 1e-9);
    for (size_t i = 1; i < p.pts.size(); ++i)
        EXPECT_LE(p.pts[i].Z, p.pts[i - 1].Z + 1e-9);
}

TEST(FlowLines, LevelVertexLeavesInTheIncomingDirection)
{
    // Centre vertex 5 of a square fan; its four neighbours level with it on one
    // side, higher on the other: no falling line, so the direction decides.
    TestTin t;
    const int32_t c = t.AddPoint(0, 0, 0);
    const int32_t n = t.AddPoint(10, 0, 0), e = t.AddPoint(0, 10, 0), s = t.AddPoint(-10, 0, 5),
                  w = t.AddPoint(0, -10, 5);
    t.AddTriangle(c, n, e);
    t.AddTriangle(c, e, s);
    t.AddTriangle(c, s, w);
    t.AddTriangle(c, w, n);
    t.MakeLines();
    CFlowTin tin;
    ASSERT_TRUE(tin.Build(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()));
    stFlowPoint restart{};
    EXPECT_EQ(FlowLeaveVertexSteepest(tin, c, &restart), -1);
    const double d[2] = {std::sqrt(0.5), std::sqrt(0.5)};   // between n and e
    const int32_t line = FlowLeaveVertexByDirection(tin, c, d, &restart);
    ASSERT_GT(line, 0);
    EXPECT_GT(restart.X, 0.0);
    EXPECT_GT(restart.Y, 0.0);
    EXPECT_NEAR(restart.X, 10.0 / 128.0, 1e-12);
    // A pit: every neighbour higher.
    TestTin pit = t;
    for (int32_t i = 2; i <= 5; ++i)
        pit.points[i].Z = 3.0;
    CFlowTin pitTin;
    ASSERT_TRUE(pitTin.Build(pit.points.data(), pit.PointCount(), pit.lines.data(), pit.LineCount()));
    EXPECT_EQ(FlowLeaveVertexSteepest(pitTin, c, &restart), 0);
}

TEST(FlowLines, ArrowsEveryIntervalAcrossPieceEnds)
{
    struct Case { const char* name; double interval; bool drawn; size_t arrows; double firstAt; double carriedAfter; };
    // Three pieces of 15 m in a row; the table gives the second piece.
    const Case cases[] = {
        {"20 m", 20.0, true, 1, 5.0 / 15.0, 10.0},
        {"off screen adds its length", 20.0, false, 0, 0.0, 30.0},
        {"interval 0", 0.0, true, 0, 0.0, 30.0},
        {"5 m", 5.0, true, 3, 0.0, 5.0},
    };
    const stFlowPoint a{0, 0, 0}, b{0, 15, 0}, c{0, 30, 0};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double carried = 0.0;
        FlowArrowFractions(a, b, &carried, k.interval, true);
        const std::vector<double> at = FlowArrowFractions(b, c, &carried, k.interval, k.drawn);
        ASSERT_EQ(at.size(), k.arrows);
        if (!at.empty())
            EXPECT_NEAR(at[0], k.firstAt, 1e-12);
        EXPECT_NEAR(carried, k.carriedAfter, 1e-9);
    }
}

TEST(FlowLines, AreaSeedsKeepOnlyPointsOnTheTin)
{
    // TIN over X, Y in [0, 100]; B (50.5, -40) to A (50.5, 40) is a row, the rows
    // step by A - B turned by +90 degrees over 11: (-80 / 11, 0).
    const TestTin t = JitteredGrid(10, 10, 10.0, 0.0, 2, PlaneZ);
    CFlowTin tin;
    ASSERT_TRUE(tin.Build(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()));
    const std::vector<stFlowPoint> seeds = FlowSeedsFromArea(tin, {50.5, -40, 0}, {50.5, 40, 0}, 10, 10);
    // 12 x 12 points; columns at Y = -40 + 80 k / 11, rows at X = 50.5 - 80 j / 11.
    size_t expected = 0;
    for (int j = 0; j <= 11; ++j)
        for (int k = 0; k <= 11; ++k) {
            const double x = 50.5 - 80.0 * j / 11.0, y = -40.0 + 80.0 * k / 11.0;
            expected += (x >= 0 && y >= 0) ? 1 : 0;
        }
    EXPECT_EQ(seeds.size(), expected);
    for (const stFlowPoint& s : seeds) {
        EXPECT_GE(s.Y, 0.0);
        EXPECT_NEAR(s.Z, PlaneZ(s.X, s.Y), 1e-9);
    }
    // Across above 28 is taken as 28, rows below 1 as 0: 30 x 2 points.
    EXPECT_EQ(FlowSeedsFromArea(tin, {50, 10, 0}, {50, 40, 0}, 40, 0).size(), 60u);
}

namespace {

// Where (x, y) lies against triangle tri: its weights towards the three corners.
void Weights(const TestTin& t, const std::array<int32_t, 3>& tri, double x, double y, double w[3])
{
    const stRndPoint &a = t.points[tri[0]], &b = t.points[tri[1]], &c = t.points[tri[2]];
    TriangleWeights(a.X, a.Y, b.X, b.Y, c.X, c.Y, x, y, w);
}

} // namespace

// Paths from a grid of seeds over a rolling TIN at survey coordinates: every
// point on the TIN's height, never a step uphill, every piece inside a triangle
// (from a vertex too) along that triangle's own steepest descent (worked out
// here from its corners)
// and every piece on a side along it and falling, and each path ends on the TIN's
// edge or at a pit (a point all of whose neighbours stand higher).
TEST(FlowLines, FarCoordinatesPathsRunDownTheSteepestDescentToAnEdgeOrAPit)
{
    const TestTin t = JitteredGrid(12, 12, 10.0, 1.5, 21, Rolling, FAR_X, FAR_Y);
    std::vector<stFlowPoint> seeds;
    for (int i = 1; i < 12; ++i)
        for (int j = 1; j < 12; ++j) {
            const double x = FAR_X + 10.0 * i + 3.7, y = FAR_Y + 10.0 * j + 6.1;
            double z = 0;
            if (TriangleHeight(t, x, y, &z)) seeds.push_back({x, y, z});
        }
    std::vector<std::set<int32_t>> neighbours(t.points.size());
    for (const auto& tri : t.triangles)
        for (int i = 0; i < 3; ++i) {
            neighbours[tri[i]].insert(tri[(i + 1) % 3]);
            neighbours[tri[i]].insert(tri[(i + 2) % 3]);
        }
    const Traced r = Trace(t, seeds);
    size_t atPit = 0, atEdge = 0;
    for (size_t k = 0; k < seeds.size(); ++k) {
        SCOPED_TRACE(k);
        const Path& p = r.paths[k];
        ASSERT_EQ(r.started[k], 1);
        for (size_t i = 0; i < p.pts.size(); ++i) {
            const stFlowPoint& q = p.pts[i];
            double z = 0;
            ASSERT_TRUE(TriangleHeight(t, q.X, q.Y, &z)) << i;
            EXPECT_NEAR(q.Z, z, 1e-6) << i;
            if (i == 0) continue;
            const stFlowPoint& f = p.pts[i - 1];
            EXPECT_LE(q.Z, f.Z + 1e-9) << i;
            const double dx = q.X - f.X, dy = q.Y - f.Y, len = std::hypot(dx, dy);
            if (len < 1e-6) continue;
            // The triangle holding the piece's middle: inside one, the piece runs
            // along its descent; on a side, along that side.
            const double mx = 0.5 * (f.X + q.X), my = 0.5 * (f.Y + q.Y);
            bool checked = false;
            for (const auto& tri : t.triangles) {
                double w[3];
                Weights(t, tri, mx, my, w);
                if (std::min({w[0], w[1], w[2]}) < -1e-9) continue;
                const stRndPoint &a = t.points[tri[0]], &b = t.points[tri[1]], &c = t.points[tri[2]];
                if (std::min({w[0], w[1], w[2]}) > 1e-7) {
                    // z = a.Z + gx (x - a.X) + gy (y - a.Y) through the three corners.
                    const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
                    const double det = bx * cy - by * cx;
                    const double gx = ((b.Z - a.Z) * cy - (c.Z - a.Z) * by) / det;
                    const double gy = (bx * (c.Z - a.Z) - cx * (b.Z - a.Z)) / det;
                    const double g = std::hypot(gx, gy);
                    EXPECT_NEAR(dx / len, -gx / g, 1e-6) << i;
                    EXPECT_NEAR(dy / len, -gy / g, 1e-6) << i;
                } else {
                    // On the side opposite the smallest weight: the piece lies on it.
                    const int o = static_cast<int>(std::min_element(w, w + 3) - w);
                    const stRndPoint &u = t.points[tri[(o + 1) % 3]], &v = t.points[tri[(o + 2) % 3]];
                    const double sx = v.X - u.X, sy = v.Y - u.Y;
                    EXPECT_NEAR((dx * sy - dy * sx) / (len * std::hypot(sx, sy)), 0.0, 1e-6) << i;
                    EXPECT_LT(q.Z, f.Z) << i;
                }
                checked = true;
                break;
            }
            EXPECT_TRUE(checked) << i;
        }
        const stFlowPoint& end = p.pts.back();
        const bool edge = std::fabs(end.X - FAR_X) < 1e-6 || std::fabs(end.X - FAR_X - 120) < 1e-6 ||
                          std::fabs(end.Y - FAR_Y) < 1e-6 || std::fabs(end.Y - FAR_Y - 120) < 1e-6;
        bool pit = false;
        for (int32_t v = 1; v <= t.PointCount() && !edge; ++v) {
            if (std::hypot(t.points[v].X - end.X, t.points[v].Y - end.Y) > 1e-6) continue;
            pit = std::all_of(neighbours[v].begin(), neighbours[v].end(),
                              [&](int32_t n) { return t.points[n].Z > t.points[v].Z; });
        }
        EXPECT_TRUE(edge || pit) << end.X - FAR_X << ", " << end.Y - FAR_Y;
        atEdge += edge, atPit += pit;
    }
    EXPECT_GT(atEdge, 0u);
    EXPECT_GT(atPit, 0u);
}
