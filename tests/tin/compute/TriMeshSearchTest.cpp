// The TIN search grid against brute force over every triangle: heights at random
// plan points, on lines, on vertices and just outside the border (with the
// border tolerance), the lower of two overlapping surfaces, hole marks and
// damaged lines left out, a build that runs out of memory, and grids built on
// several threads. Pure computation.

#include "tin/TriMeshSearch.h"

#include "platform/kernel/TestSwitches.h"
#include "sections/TrianglePoint.h"
#include "tests/tin/TestTin.h"
#include "tin/TinHeight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <tuple>

namespace {

constexpr double Z_TOL = 1e-9;

// What a search over all triangles finds at (x, y).
struct BruteResult {
    std::vector<std::pair<int32_t, double>> holding;   // owning line and plane height, line order
    std::vector<std::pair<int32_t, double>> border;    // border lines whose band holds the point
};

// The stored triangles: owned, corners all point numbers.
std::vector<int32_t> StoredLines(const TestTin& tin)
{
    const std::vector<uint8_t> owners = ExpectedOwners(tin);
    std::vector<int32_t> stored;
    for (int32_t i = 1; i <= tin.LineCount(); ++i) {
        const stTriLine& l = tin.lines[i];
        if (owners[i] && l.start > 0 && l.end > 0 && l.right > 0) stored.push_back(i);
    }
    return stored;
}

BruteResult BruteForce(const TestTin& tin, const std::vector<int32_t>& stored, double x, double y)
{
    BruteResult r;
    for (const int32_t i : stored) {
        const stTriLine& l = tin.lines[i];
        const stRndPoint &a = tin.points[l.start], &b = tin.points[l.end], &c = tin.points[l.right];
        double z = 0.0;
        if (PointInTriangleZ(&a, &b, &c, x, y, &z) > TRI_POINT_OUTSIDE) r.holding.push_back({i, z});
        if (l.left != TRI_NO_SIDE) continue;
        // Within 0.001 L + 0.0005 outside the side, and no more than 0.0005 beyond its ends.
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        const double along = ((x - a.X) * (b.X - a.X) + (y - a.Y) * (b.Y - a.Y)) / len;
        const double out = SideValue(a, b, x, y) / len;
        if (along >= -0.0005 && along <= len + 0.0005 && out >= 0.0 && out < 0.001 * len + 0.0005)
            r.border.push_back({i, a.Z + std::clamp(along / len, 0.0, 1.0) * (b.Z - a.Z)});
    }
    return r;
}

// FindZ's answer checked against brute force: a triangle holding the point when
// there is one (the only one in the interior), else a border band holding it,
// else nothing; heights equal.
void CheckFindZ(const CTriMeshSearch& grid, const TestTin& tin, const std::vector<int32_t>& stored, double x,
                double y)
{
    const BruteResult ref = BruteForce(tin, stored, x, y);
    double z = -12345.0;
    const int32_t line = grid.FindZ(x, y, &z);
    if (!ref.holding.empty()) {
        const auto hit = std::find_if(ref.holding.begin(), ref.holding.end(),
                                      [&](const auto& h) { return h.first == line; });
        ASSERT_NE(hit, ref.holding.end()) << "line " << line << " does not hold (" << x << ", " << y << ")";
        EXPECT_NEAR(z, ref.holding.front().second, Z_TOL);
        EXPECT_NEAR(z, hit->second, Z_TOL);
    } else if (!ref.border.empty()) {
        const auto hit = std::find_if(ref.border.begin(), ref.border.end(),
                                      [&](const auto& h) { return h.first == line; });
        ASSERT_NE(hit, ref.border.end()) << "line " << line << " has no band holding (" << x << ", " << y << ")";
        EXPECT_NEAR(z, hit->second, Z_TOL);
    } else {
        EXPECT_EQ(line, 0) << "(" << x << ", " << y << ")";
        EXPECT_EQ(z, -12345.0);
    }
}

double Terrain(double x, double y)
{
    return 50.0 + 0.01 * x * x - 0.3 * y + 2.0 * std::sin(x * 0.1) * std::cos(y * 0.07);
}

TEST(TriMeshSearch, FindZEqualsBruteForce)
{
    struct Case {
        const char* name;
        int nx, ny;
        double spacing, jitter, x0, y0;
    };
    // Coordinates of survey size far from the origin, a long narrow strip, and a
    // TIN smaller than one cell of a metre.
    const Case cases[] = {
        {"jittered grid far from the origin", 30, 24, 10.0, 2.0, -35000.0, 12000.0},
        {"long narrow strip", 200, 3, 2.0, 0.4, 0.0, 0.0},
        {"tiny TIN", 6, 6, 0.01, 0.002, 5.0, 5.0},
    };
    std::mt19937 rng(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestTin tin = JitteredGrid(c.nx, c.ny, c.spacing, c.jitter, 11, [&](double x, double y) {
            return Terrain(x - c.x0, y - c.y0);
        }, c.x0, c.y0);
        const std::vector<int32_t> stored = StoredLines(tin);
        CTriMeshSearch grid;
        ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);

        const double w = c.nx * c.spacing, h = c.ny * c.spacing;
        std::uniform_real_distribution<double> u01(0.0, 1.0);
        // Random points over the TIN and a margin around it.
        for (int k = 0; k < 3000; ++k)
            CheckFindZ(grid, tin, stored, c.x0 - 0.1 * w + 1.2 * w * u01(rng), c.y0 - 0.1 * h + 1.2 * h * u01(rng));
        // Points on lines and on vertices.
        for (int k = 0; k < 1500; ++k) {
            const stTriLine& l = tin.lines[1 + rng() % tin.LineCount()];
            const stRndPoint &a = tin.points[l.start], &b = tin.points[l.end];
            const double t = (k % 5 == 0) ? 0.0 : u01(rng);
            CheckFindZ(grid, tin, stored, a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y));
        }
        // Points just inside and just outside the border, up to beyond its band.
        for (int k = 0; k < 1500; ++k) {
            const stTriLine& l = tin.lines[1 + rng() % tin.LineCount()];
            if (l.left != TRI_NO_SIDE) continue;
            const stRndPoint &a = tin.points[l.start], &b = tin.points[l.end];
            const double len = std::hypot(b.X - a.X, b.Y - a.Y);
            const double t = -0.0006 / len + (1.0 + 0.0012 / len) * u01(rng);
            const double out = (1.3 * u01(rng) - 0.1) * (0.001 * len + 0.0005);
            // Outward unit normal of a -> b: the side where SideValue is positive.
            const double nx = -(b.Y - a.Y) / len, ny = (b.X - a.X) / len;
            CheckFindZ(grid, tin, stored, a.X + t * (b.X - a.X) + out * nx, a.Y + t * (b.Y - a.Y) + out * ny);
        }
    }
}

TEST(TriMeshSearch, InteriorPointsGiveTheOneHoldingLine)
{
    const TestTin tin = JitteredGrid(40, 40, 5.0, 1.0, 3, Terrain);
    const std::vector<int32_t> stored = StoredLines(tin);
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0.0, 200.0);
    int compared = 0;
    for (int k = 0; k < 2000; ++k) {
        const double x = pos(rng), y = pos(rng);
        const BruteResult ref = BruteForce(tin, stored, x, y);
        if (ref.holding.size() != 1) continue;
        double z = 0.0;
        EXPECT_EQ(grid.FindZ(x, y, &z), ref.holding[0].first);
        EXPECT_DOUBLE_EQ(z, ref.holding[0].second);   // the same plane routine on the same corners
        ++compared;
    }
    EXPECT_GT(compared, 1900);
}

// A ground TIN with a bridge deck over its middle and a tunnel floor below it:
// parts that share no side and overlap.
TestTin BridgeOverGround()
{
    TestTin tin = JitteredGrid(10, 10, 10.0, 2.0, 8, [](double x, double y) { return 20.0 + 0.1 * x + 0.05 * y; });
    const int32_t a = tin.AddPoint(30, 20, 45, "B1"), b = tin.AddPoint(70, 20, 47, "B2");
    const int32_t c = tin.AddPoint(70, 80, 47, "B3"), d = tin.AddPoint(30, 80, 45, "B4");
    const int32_t e = tin.AddPoint(40, 30, 5, "T1"), f = tin.AddPoint(60, 30, 5, "T2");
    const int32_t g = tin.AddPoint(50, 60, 5, "T3");
    tin.AddTriangle(a, b, c);
    tin.AddTriangle(a, c, d);
    tin.AddTriangle(e, f, g);
    tin.MakeLines(4);
    return tin;
}

// Two surfaces over one area.
TEST(TriMeshSearch, FindZInRangeTakesTheLowerSurface)
{
    const TestTin tin = BridgeOverGround();
    const std::vector<int32_t> stored = StoredLines(tin);
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> pos(-5.0, 105.0);
    int overlaps = 0;
    for (int k = 0; k < 3000; ++k) {
        const double x = pos(rng), y = pos(rng);
        const BruteResult ref = BruteForce(tin, stored, x, y);
        double z = -1.0, zAny = -1.0;
        const int32_t low = grid.FindZInRange(x, y, &z);
        const int32_t any = grid.FindZ(x, y, &zAny);
        if (ref.holding.empty()) continue;
        double lowest = ref.holding.front().second;
        for (const auto& h : ref.holding) lowest = std::min(lowest, h.second);
        ASSERT_NE(low, 0);
        EXPECT_NEAR(z, lowest, Z_TOL);
        const bool anyHolds = std::any_of(ref.holding.begin(), ref.holding.end(), [&](const auto& h) {
            return h.first == any && std::fabs(h.second - zAny) < Z_TOL;
        });
        EXPECT_TRUE(anyHolds);
        const double spread = std::fabs(ref.holding.front().second - ref.holding.back().second);
        if (ref.holding.size() > 1 && spread > 1.0) ++overlaps;
    }
    EXPECT_GT(overlaps, 300);

    struct Case {
        const char* name;
        double x, y, lowest;
    };
    const Case cases[] = {
        {"ground under the deck", 50.0, 70.0, 20.0 + 5.0 + 3.5},
        {"tunnel floor under the ground", 50.0, 40.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double z = 0.0;
        ASSERT_NE(grid.FindZInRange(c.x, c.y, &z), 0);
        EXPECT_NEAR(z, c.lowest, 0.5);   // the ground is jittered, the plane is not
    }
}

// The border tolerance on a hand-made square, z = X: the border side from (10, 0)
// to (0, 0) has the TIN on its right, at Y > 0, and the outside at Y < 0.
TEST(TriMeshSearch, BorderToleranceBand)
{
    const TestTin tin = SquareTin(10.0, [](double x, double) { return x; });
    const int32_t b = 2;   // the corner (10, 0)
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    // Band of the sides of length 10: outside by less than 0.0105.
    const HeightCase cases[] = {
        {"inside", 4.0, 1.0, true, 4.0},
        {"on the border side", 4.0, 0.0, true, 4.0},
        {"0.01 outside", 4.0, -0.01, true, 4.0},
        {"0.0106 outside", 4.0, -0.0106, false, 0.0},
        {"0.0004 beyond the end, just outside: the end's height", 10.0004, -0.001, true, 10.0},
        {"0.0006 beyond the end", -0.0006, -0.001, false, 0.0},
        {"far outside", 4.0, -3.0, false, 0.0},
    };
    for (const HeightCase& c0 : cases) {
        SCOPED_TRACE(c0.name);
        double z = -1.0;
        const int32_t line = grid.FindZ(c0.x, c0.y, &z);
        EXPECT_EQ(line != 0, c0.found);
        EXPECT_NEAR(z, c0.found ? c0.z : -1.0, Z_TOL);
        if (line && c0.y < 0.0) {
            EXPECT_EQ(tin.lines[line].left, TRI_NO_SIDE);
            EXPECT_EQ(tin.lines[line].start, b);
        }
    }
}

// A border side from a ground return to a wall-top return just past the
// same-place distance (7e-5 m long, 2 m up) at survey coordinates: a point in
// its band beyond either end takes that end's height, not the side's slope
// carried on (eleven metres above the wall top 0.4 mm beyond it).
TEST(TriMeshSearch, BandBeyondAShortSteepBorderSideKeepsItsEndsHeights)
{
    const double X0 = 600123.25, Y0 = 5000456.5, d = 5.01e-5;
    TestTin tin;
    const int32_t a = tin.AddPoint(X0, Y0, 10.0), b = tin.AddPoint(X0 + 10, Y0, 10.0);
    const int32_t w = tin.AddPoint(X0 + 10 + d, Y0 + d, 12.0);
    const int32_t c = tin.AddPoint(X0 + 10, Y0 + 10, 12.0), e = tin.AddPoint(X0, Y0 + 10, 10.0);
    const int32_t m = tin.AddPoint(X0 + 5, Y0 + 5, 11.0);
    for (const auto& [p, q] : {std::pair{b, w}, std::pair{a, b}, std::pair{w, c}, std::pair{c, e}, std::pair{e, a}})
        tin.AddTriangle(p, q, m);
    tin.MakeLines();
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    // Along b -> w, and a micrometre off it outward (to +X, -Y).
    const double u = std::sqrt(0.5), ox = 1e-6 * u, oy = -1e-6 * u;
    const HeightCase cases[] = {
        {"0.4 mm beyond the wall top", X0 + 10 + d + 0.0004 * u + ox, Y0 + d + 0.0004 * u + oy, true, 12.0},
        {"0.4 mm before the ground return", X0 + 10 - 0.0004 * u + ox, Y0 - 0.0004 * u + oy, true, 10.0},
    };
    for (const HeightCase& c0 : cases) {
        SCOPED_TRACE(c0.name);
        double z = -1.0;
        const int32_t line = grid.FindZ(c0.x, c0.y, &z);
        ASSERT_NE(line, 0);
        EXPECT_NEAR(z, c0.z, 1e-6) << "line " << tin.lines[line].start << " -> " << tin.lines[line].end;
    }
}

// A long border side next to small triangles: its band reaches further than the
// triangles' own cells, and the grid still finds it.
TEST(TriMeshSearch, BandOfALongBorderSideIsFound)
{
    TestTin tin = JitteredGrid(60, 60, 1.0, 0.2, 21, [](double x, double) { return x; });
    // A sliver along X = 0 from (0, -2000) to (0, 2000) extends the TIN far to both sides.
    const int32_t p = tin.AddPoint(0.0, -2000.0, 0.0), q = tin.AddPoint(0.0, 2000.0, 0.0),
                  r = tin.AddPoint(0.5, 0.0, 1.0);
    tin.AddTriangle(p, q, r);
    tin.MakeLines(2);
    const std::vector<int32_t> stored = StoredLines(tin);
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    // The side p -> q has the TIN on its right (X > 0): its band lies at X < 0, up to 4.0005 wide.
    for (const double y : {-1500.0, -3.0, 0.0, 31.0, 1999.0}) {
        for (const double out : {0.5, 2.0, 3.9, 4.2}) {
            SCOPED_TRACE(testing::Message() << "Y " << y << ", outside by " << out);
            CheckFindZ(grid, tin, stored, -out, y);
        }
    }
}

TEST(TriMeshSearch, HoleMarksAndDamagedLinesAreLeftOut)
{
    TestTin tin = JitteredGrid(6, 6, 10.0, 2.0, 5, [](double, double) { return 7.0; });
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    double z = 0.0;
    const int32_t line = grid.FindZ(31.0, 29.0, &z);
    ASSERT_NE(line, 0);
    // The owning line's start marked as a hole: that triangle is no longer found.
    const std::array<int32_t, 3> corners{tin.lines[line].start, tin.lines[line].end, tin.lines[line].right};
    tin.lines[line].start = -tin.lines[line].start;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    const int32_t after = grid.FindZ(31.0, 29.0, &z);
    if (after) {   // a point on a side may still lie in a neighbour
        const stTriLine& l = tin.lines[after];
        const stRndPoint &a = tin.points[l.start], &b = tin.points[l.end], &c = tin.points[l.right];
        EXPECT_GT(PointInTriangleZ(&a, &b, &c, 31.0, 29.0, nullptr), TRI_POINT_OUTSIDE);
        EXPECT_NE((std::array<int32_t, 3>{l.start, l.end, l.right}), corners);
    }
    // Point numbers beyond the array and apices that are no points are never read.
    for (int32_t i = 1; i <= tin.LineCount(); i += 3) tin.lines[i].right = tin.PointCount() + 1000;
    tin.lines[2].start = TRI_NO_SIDE;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    for (double x = -5.0; x < 65.0; x += 0.7) grid.FindZ(x, 30.0, &z);
}

// A grid built on the threads OpenMP offers whatever the number of lines.
class TeamGrid : public CTriMeshSearchODN {
public:
    TeamGrid() { m_ParallelFromLines = 1; }
};

// What a grid answers at a set of plan points and along segments through them,
// as raw values (line numbers, the bits of heights and stretch coordinates).
std::vector<double> Answers(const TestTin& tin, const std::vector<std::array<double, 2>>& at)
{
    TeamGrid grid;
    EXPECT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    grid.m_StretchStride = 64;
    grid.m_FourValues = 1;
    std::vector<double> out;
    double stretches[16][8];
    for (size_t k = 0; k < at.size(); ++k) {
        double z = -1.0, low = -1.0;
        out.push_back(grid.FindZ(at[k][0], at[k][1], &z));
        out.push_back(z);
        out.push_back(grid.FindZInRange(at[k][0], at[k][1], &low));
        out.push_back(low);
        if (k % 8 != 0 || k + 1 == at.size()) continue;
        const auto& to = at[k + 1];   // a line's end or a point anywhere: segments short and long
        const int n = grid.IntersectSegment(at[k][0], at[k][1], to[0], to[1], stretches, 16, 1, 0, 0.0, 0);
        out.push_back(n);
        for (int i = 0; i < n; ++i) out.insert(out.end(), stretches[i], stretches[i] + 8);
    }
    return out;
}

// Points on the lines of the TIN (ends, along and a little off them) and random
// points over it and around.
std::vector<std::array<double, 2>> QueryPoints(const TestTin& tin, int count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int32_t p = 1; p <= tin.PointCount(); ++p) {
        x0 = std::min(x0, tin.points[p].X), x1 = std::max(x1, tin.points[p].X);
        y0 = std::min(y0, tin.points[p].Y), y1 = std::max(y1, tin.points[p].Y);
    }
    std::vector<std::array<double, 2>> at;
    while (static_cast<int>(at.size()) < count) {
        const stTriLine& l = tin.lines[1 + rng() % tin.LineCount()];
        const int32_t a = TriPoint(l.start), b = TriPoint(l.end);
        if (at.size() % 3 == 0 || a < 1 || b < 1 || a > tin.PointCount() || b > tin.PointCount()) {
            at.push_back({x0 - 2.0 + (x1 - x0 + 4.0) * u01(rng), y0 - 2.0 + (y1 - y0 + 4.0) * u01(rng)});
            continue;
        }
        const double t = at.size() % 3 == 1 ? 0.0 : u01(rng), off = at.size() % 5 == 0 ? 1e-3 : 0.0;
        const stRndPoint &p = tin.points[a], &q = tin.points[b];
        at.push_back({p.X + t * (q.X - p.X) + off, p.Y + t * (q.Y - p.Y) - off});
    }
    return at;
}

// Grids built on several threads: a clean TIN answers as brute force does, and a
// damaged one gives the same answers on any number of threads.
TEST(TriMeshSearch, GridsBuiltOnSeveralThreads)
{
    TestTin clean = JitteredGrid(100, 100, 2.0, 0.3, 6, Terrain);
    {
        const ThreadCount team(4);
        TeamGrid grid;
        ASSERT_EQ(grid.BuildGrid(clean.points.data(), clean.PointCount(), clean.lines.data(), clean.LineCount()), 0);
        const std::vector<int32_t> stored = StoredLines(clean);
        for (const auto& p : QueryPoints(clean, 300, 2)) CheckFindZ(grid, clean, stored, p[0], p[1]);
    }
    TestTin damaged = clean;
    DamageLines(&damaged, 3);
    const std::vector<std::array<double, 2>> at = QueryPoints(damaged, 6000, 4);
    std::vector<double> one;
    {
        const ThreadCount team(1);
        one = Answers(damaged, at);
    }
    for (const int threads : {2, 4}) {
        SCOPED_TRACE(threads);
        const ThreadCount team(threads);
        const std::vector<double> several = Answers(damaged, at);
        ASSERT_EQ(several.size(), one.size());
        EXPECT_EQ(std::memcmp(several.data(), one.data(), one.size() * sizeof(double)), 0);
    }
}

// The grid's tables read out whole: the cells, then the slot and the box of every
// stored triangle.
class TableGrid : public CTriMeshSearch {
public:
    explicit TableGrid(int64_t parallelFromLines) { m_ParallelFromLines = parallelFromLines; }
    std::vector<uint8_t> Tables() const
    {
        std::vector<uint8_t> out;
        auto add = [&out](const void* at, size_t bytes) {
            const auto* b = static_cast<const uint8_t*>(at);
            out.insert(out.end(), b, b + bytes);
        };
        add(m_Cells, TRI_GRID_CELLS * sizeof(stTriGridCell));
        size_t slots = 0;
        for (int c = 0; c < TRI_GRID_CELLS; ++c) slots += static_cast<size_t>(m_Cells[c].count);
        add(m_Slots + 1, slots * sizeof(stTriGridSlot));
        add(m_Boxes + 1, slots * sizeof(stTriGridBox));
        return out;
    }
    std::array<double, 4> Frame() const { return {m_OriginX, m_OriginY, m_InvCellX, m_InvBoxUnit}; }
};

// Damaged TINs give the same tables on any number of threads and parts of the
// lines (one or two parts a thread; neighbour ranges widened in one band or in 8
// to 16 bands of rows). The larger ones are built within the grid's early block,
// with 16-bit cell counts where each part owns fewer than 65,536 triangles and
// 32-bit ones where a part owns more or (a far triangle: nearly all in one cell)
// a cell holds more.
TEST(TriMeshSearch, SameTablesOnAnyTeam)
{
    std::vector<TestTin> tins;
    tins.push_back(JitteredGrid(100, 100, 2.0, 0.3, 6, Terrain));
    DamageLines(&tins.back(), 3);
    tins.push_back(JitteredGrid(290, 290, 2.0, 0.3, 7, Terrain));
    TestTin far = tins.back();
    DamageLines(&tins.back(), 5);
    far.AddTriangle(far.AddPoint(4e6, 4e6, 1), far.AddPoint(4e6 + 10, 4e6, 1), far.AddPoint(4e6, 4e6 + 10, 1));
    far.MakeLines(9);
    DamageLines(&far, 11);
    tins.push_back(far);
    for (size_t t = 0; t < tins.size(); ++t) {
        const TestTin& damaged = tins[t];
        const int64_t lines = damaged.LineCount();
        auto tables = [&](int64_t parallelFromLines) {
            TableGrid grid(parallelFromLines);
            EXPECT_EQ(grid.BuildGrid(damaged.points.data(), damaged.PointCount(), damaged.lines.data(), lines), 0);
            return grid.Tables();
        };
        std::vector<uint8_t> one;
        {
            const ThreadCount team(1);
            one = tables(1);
        }
        ASSERT_GT(one.size(), TRI_GRID_CELLS * sizeof(stTriGridCell));
        for (const int threads : {2, 3, 4}) {
            for (const int64_t from : {int64_t{1}, lines / 3, lines / 2}) {
                SCOPED_TRACE(testing::Message() << "TIN " << t << ", " << threads << " threads from " << from);
                const ThreadCount team(threads);
                EXPECT_TRUE(tables(from) == one);
            }
        }
    }
}

// The grid's tables built plainly from their definition, in the layout of
// TableGrid::Tables: the frame from the extent of the lines' ends; every stored
// triangle (owned by the literal rule, corners point numbers, centroid in the
// grid) in its centroid's cell, the cells' slots one after another from slot 1, in
// line order within a cell; each cell's neighbour range the smallest rectangle of
// cells holding itself and every cell with triangles whose span (the cell and its
// triangles' margin boxes in cells) takes it in.
std::vector<uint8_t> ReferenceTables(const TestTin& tin, double frame[4])
{
    const int64_t pointCount = tin.PointCount(), lineCount = tin.LineCount();
    auto isPoint = [&](int32_t p) { return p >= 1 && p <= pointCount; };
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int64_t k = 1; k <= lineCount; ++k) {
        for (const int32_t v : {tin.lines[k].start, tin.lines[k].end}) {
            if (!isPoint(TriPoint(v))) continue;
            const stRndPoint& q = tin.points[TriPoint(v)];
            minX = std::min(minX, q.X), maxX = std::max(maxX, q.X);
            minY = std::min(minY, q.Y), maxY = std::max(maxY, q.Y);
        }
    }
    const double u = (std::max(maxX - minX, maxY - minY) + TRI_GRID_EXTENT_PAD) * TRI_GRID_GROWTH / TRI_GRID_SIDE;
    const double originX = (minX + maxX) / 2.0 - u * (TRI_GRID_SIDE / 2);
    const double originY = (minY + maxY) / 2.0 - u * (TRI_GRID_SIDE / 2);
    const double invCell = 1.0 / u, invBoxUnit = TRI_GRID_BOX_UNITS / (u * TRI_GRID_SIDE);
    frame[0] = originX, frame[1] = originY, frame[2] = invCell, frame[3] = invBoxUnit;
    auto cellOf = [&](double v, double origin) {
        return static_cast<int>(std::clamp(std::floor((v - origin) * invCell), 0.0, TRI_GRID_SIDE - 1.0));
    };
    auto unitsOf = [&](double v, double origin) { return std::clamp((v - origin) * invBoxUnit, 0.0, 65535.0); };

    struct Stored {
        stTriGridSlot slot;
        stTriGridBox box;
        int ixLow, ixHigh, iyLow, iyHigh;   // cells of the margin box
    };
    std::vector<std::vector<Stored>> byCell(TRI_GRID_CELLS);
    const std::vector<uint8_t> owners = OwnersByTheRule(tin.lines, lineCount, pointCount);
    for (int32_t k = 1; k <= lineCount; ++k) {
        const stTriLine& l = tin.lines[k];
        if (!owners[k] || !isPoint(l.start) || !isPoint(l.end) || !isPoint(l.right)) continue;
        const stRndPoint &a = tin.points[l.start], &b = tin.points[l.end], &c = tin.points[l.right];
        const double fx = ((a.X + b.X + c.X) / 3.0 - originX) * invCell;
        const double fy = ((a.Y + b.Y + c.Y) / 3.0 - originY) * invCell;
        if (!(fx >= 0.0 && fx < TRI_GRID_SIDE && fy >= 0.0 && fy < TRI_GRID_SIDE)) continue;
        const double lowX = std::min({a.X, b.X, c.X}), highX = std::max({a.X, b.X, c.X});
        const double lowY = std::min({a.Y, b.Y, c.Y}), highY = std::max({a.Y, b.Y, c.Y});
        const bool firstSide = l.left == TRI_NO_SIDE;
        double margin = u * TRI_GRID_BOX_MARGIN;
        if (firstSide) margin += TRI_BORDER_TOL_REL * std::hypot(b.X - a.X, b.Y - a.Y) + TRI_BORDER_TOL_ABS;
        bool secondSide = false;
        if (firstSide && k < lineCount) {
            const stTriLine& n = tin.lines[k + 1];
            secondSide = n.left == TRI_NO_SIDE && TriPoint(n.start) == l.end && TriPoint(n.end) == l.right;
        }
        const double fm = u * TRI_GRID_FILTER_MARGIN;
        Stored s{{firstSide ? -k : k, l.start, l.end, secondSide ? -l.right : l.right},
                 {static_cast<uint16_t>(std::floor(unitsOf(lowX - fm, originX))),
                  static_cast<uint16_t>(std::ceil(unitsOf(highX + fm, originX))),
                  static_cast<uint16_t>(std::floor(unitsOf(lowY - fm, originY))),
                  static_cast<uint16_t>(std::ceil(unitsOf(highY + fm, originY)))},
                 cellOf(lowX - margin, originX), cellOf(highX + margin, originX), cellOf(lowY - margin, originY),
                 cellOf(highY + margin, originY)};
        byCell[static_cast<int>(fx) * TRI_GRID_SIDE + static_cast<int>(fy)].push_back(s);
    }

    std::vector<stTriGridCell> cells(TRI_GRID_CELLS);
    std::vector<stTriGridSlot> slots;
    std::vector<stTriGridBox> boxes;
    for (int c = 0; c < TRI_GRID_CELLS; ++c) {
        const auto cx = static_cast<uint16_t>(c / TRI_GRID_SIDE), cy = static_cast<uint16_t>(c % TRI_GRID_SIDE);
        cells[c] = stTriGridCell{byCell[c].empty() ? 0 : static_cast<int32_t>(slots.size() + 1),
                                 static_cast<int32_t>(byCell[c].size()), cy, cy, cx, cx};
        for (const Stored& s : byCell[c]) slots.push_back(s.slot), boxes.push_back(s.box);
    }
    for (int c = 0; c < TRI_GRID_CELLS; ++c) {
        if (byCell[c].empty()) continue;
        const int cx = c / TRI_GRID_SIDE, cy = c % TRI_GRID_SIDE;
        int ixLow = cx, ixHigh = cx, iyLow = cy, iyHigh = cy;
        for (const Stored& s : byCell[c]) {
            ixLow = std::min(ixLow, s.ixLow), ixHigh = std::max(ixHigh, s.ixHigh);
            iyLow = std::min(iyLow, s.iyLow), iyHigh = std::max(iyHigh, s.iyHigh);
        }
        for (int ix = ixLow; ix <= ixHigh; ++ix) {
            for (int iy = iyLow; iy <= iyHigh; ++iy) {
                stTriGridCell& d = cells[ix * TRI_GRID_SIDE + iy];
                d.ixLow = std::min<uint16_t>(d.ixLow, cx), d.ixHigh = std::max<uint16_t>(d.ixHigh, cx);
                d.iyLow = std::min<uint16_t>(d.iyLow, cy), d.iyHigh = std::max<uint16_t>(d.iyHigh, cy);
            }
        }
    }
    std::vector<uint8_t> out;
    auto add = [&out](const void* at, size_t bytes) {
        const auto* b = static_cast<const uint8_t*>(at);
        out.insert(out.end(), b, b + bytes);
    };
    add(cells.data(), cells.size() * sizeof(stTriGridCell));
    add(slots.data(), slots.size() * sizeof(stTriGridSlot));
    add(boxes.data(), boxes.size() * sizeof(stTriGridBox));
    return out;
}

// Varied TINs give the tables of the plain build, byte for byte, on 1 to 4 threads
// with one or more parts a thread: clean and damaged, far from the origin, a dense
// patch with a far triangle (cells holding dozens), and triangles whose apex lies
// outside the extent of the lines' ends (centroids and boxes beyond the grid).
TEST(TriMeshSearch, TablesEqualThePlainBuild)
{
    std::vector<TestTin> tins;
    tins.push_back(JitteredGrid(60, 40, 2.0, 0.3, 3, Terrain));
    tins.push_back(JitteredGrid(100, 100, 2.0, 0.3, 6, Terrain));
    DamageLines(&tins.back(), 3);
    tins.push_back(JitteredGrid(90, 70, 0.37, 0.07, 9, Terrain, -35000.5, 120000.25));
    DamageLines(&tins.back(), 4);
    TestTin dense = JitteredGrid(80, 80, 1.0, 0.2, 5, Terrain);
    dense.AddTriangle(dense.AddPoint(3000, 3000, 1), dense.AddPoint(3010, 3000, 1), dense.AddPoint(3000, 3010, 1));
    dense.MakeLines(5);
    DamageLines(&dense, 7);
    tins.push_back(dense);
    TestTin apices = JitteredGrid(50, 50, 3.0, 0.5, 8, Terrain);
    const std::array<int32_t, 5> far{apices.AddPoint(-40.0, 70.0, 0), apices.AddPoint(1e4, 1e4, 0),
                                     apices.AddPoint(75.0, -1e6, 0), apices.AddPoint(160.0, 152.0, 0),
                                     apices.AddPoint(-0.3, -0.2, 0)};
    for (int32_t k = 1; k <= apices.LineCount(); k += 7) apices.lines[k].right = far[(k / 7) % far.size()];
    tins.push_back(apices);

    for (size_t t = 0; t < tins.size(); ++t) {
        const TestTin& tin = tins[t];
        double frame[4] = {};
        const std::vector<uint8_t> want = ReferenceTables(tin, frame);
        ASSERT_GT(want.size(), TRI_GRID_CELLS * sizeof(stTriGridCell) + 1000 * sizeof(stTriGridSlot));
        for (const int threads : {1, 2, 3, 4}) {
            for (const int64_t from : {int64_t{1}, int64_t{tin.LineCount()} / 3}) {
                SCOPED_TRACE(testing::Message() << "TIN " << t << ", " << threads << " threads from " << from);
                const ThreadCount team(threads);
                TableGrid grid(from);
                ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
                const std::array<double, 4> got = grid.Frame();
                EXPECT_EQ(std::memcmp(got.data(), frame, sizeof(frame)), 0);
                const std::vector<uint8_t> tables = grid.Tables();
                ASSERT_EQ(tables.size(), want.size());
                const auto diff = std::mismatch(tables.begin(), tables.end(), want.begin());
                EXPECT_TRUE(diff.first == tables.end()) << "first differing byte " << diff.first - tables.begin();
            }
        }
    }
}

// FindZ's search order read plainly: the own cell's slots, then the rest of the
// neighbour range, each slot's box and then its triangle tested on doubles; the
// first that holds the point wins. 0 when none holds (the border band is left out).
class PlainOrderGrid : public CTriMeshSearch {
public:
    int32_t FirstHolding(double x, double y, double* z) const
    {
        int ix = 0, iy = 0;
        const stTriGridCell* own = CellAt(x, y, &ix, &iy);
        if (!own) return 0;
        const double rx = (x - m_OriginX) * m_InvBoxUnit, ry = (y - m_OriginY) * m_InvBoxUnit;
        auto scan = [&](const stTriGridCell& c) -> int32_t {
            for (int64_t s = c.first; s < int64_t{c.first} + c.count; ++s) {
                const stTriGridBox& b = m_Boxes[s];
                if (rx < b.minX || rx > b.maxX || ry < b.minY || ry > b.maxY) continue;
                const stTriGridSlot& t = m_Slots[s];
                const stRndPoint &p = m_Points[t.start], &q = m_Points[t.end], &r = m_Points[t.Right()];
                if (ClassifyPointInTriangle(p.X, p.Y, q.X, q.Y, r.X, r.Y, x, y) == TRI_POINT_OUTSIDE) continue;
                *z = TrianglePlaneZ(p.X, p.Y, p.Z, q.X, q.Y, q.Z, r.X, r.Y, r.Z, x, y);
                return t.Line();
            }
            return 0;
        };
        if (const int32_t line = scan(*own)) return line;
        for (int gx = own->ixLow; gx <= own->ixHigh; ++gx) {
            for (int gy = own->iyLow; gy <= own->iyHigh; ++gy) {
                if (gx == ix && gy == iy) continue;
                if (const int32_t line = scan(m_Cells[gx * TRI_GRID_SIDE + gy])) return line;
            }
        }
        return 0;
    }
};

// Where several stored triangles hold a point (repeated records of one triangle,
// turned-round copies, two surfaces), FindZ gives the first in its search order,
// with the same height bits; cells with few and with many triangles (a far
// triangle widens the grid, so that the dense part's cells hold dozens).
TEST(TriMeshSearch, FindZTakesTheFirstHoldingTriangleInSearchOrder)
{
    TestTin damaged = JitteredGrid(100, 100, 2.0, 0.3, 6, Terrain);
    damaged.AddTriangle(damaged.AddPoint(3000, 3000, 1), damaged.AddPoint(3010, 3000, 1),
                        damaged.AddPoint(3000, 3010, 1));
    damaged.MakeLines(5);
    DamageLines(&damaged, 7);
    TestTin sparse = JitteredGrid(6, 5, 10.0, 2.0, 2, Terrain);
    DamageLines(&sparse, 8);
    for (const TestTin* tin : {&damaged, &sparse}) {
        PlainOrderGrid grid;
        ASSERT_EQ(grid.BuildGrid(tin->points.data(), tin->PointCount(), tin->lines.data(), tin->LineCount()), 0);
        int compared = 0;
        for (const auto& p : QueryPoints(*tin, 20000, 11)) {
            double want = 0.0, got = 0.0;
            const int32_t line = grid.FirstHolding(p[0], p[1], &want);
            if (!line) continue;
            ASSERT_EQ(grid.FindZ(p[0], p[1], &got), line) << "(" << p[0] << ", " << p[1] << ")";
            ASSERT_EQ(std::memcmp(&got, &want, sizeof(double)), 0);
            ++compared;
        }
        EXPECT_GT(compared, 8000);
    }
}

TEST(TriMeshSearch, EmptyFailedAndReleasedGridsFindNothing)
{
    const TestTin tin = JitteredGrid(4, 4, 10.0, 2.0, 1, [](double, double) { return 3.0; });
    double z = -1.0;
    CTriMeshSearch grid;
    EXPECT_EQ(grid.FindZ(5.0, 5.0, &z), 0);   // never built

    FailNextVirtualCommits(3);   // every attempt at the first block
    EXPECT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 1);
    FailNextVirtualCommits(0);
    EXPECT_FALSE(grid.IsBuilt());
    EXPECT_EQ(grid.FindZ(5.0, 5.0, &z), 0);
    EXPECT_EQ(grid.FindZInRange(5.0, 5.0, &z), 0);

    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), 0), 0);
    EXPECT_EQ(grid.FindZ(0.0, 0.0, &z), 0);

    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    EXPECT_NE(grid.FindZ(5.0, 5.0, &z), 0);
    EXPECT_NEAR(z, 3.0, Z_TOL);
    EXPECT_EQ(grid.FindZ(std::nan(""), 5.0, &z), 0);
    EXPECT_EQ(grid.FindZ(1e300, 5.0, &z), 0);
    grid.Release();
    z = -1.0;
    EXPECT_EQ(grid.FindZ(5.0, 5.0, &z), 0);
    EXPECT_EQ(z, -1.0);
}

// ---- Cursor queries ------------------------------------------------------------------------

// The walk itself, to count the queries it answers.
class WalkingGrid : public CTriMeshSearch {
public:
    bool Walks(const stTriCursor& from, double x, double y) const
    {
        double z = 0.0;
        return WalkTo(from.slot, x, y, &z) != 0;
    }
};

// Queries as the callers ask them: along rows a fraction of the spacing apart,
// on lines and on corners (in line order), and scattered over the TIN and a
// margin around it.
std::vector<std::array<double, 2>> CursorQueries(const TestTin& tin, double step, uint32_t seed)
{
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int32_t p = 1; p <= tin.PointCount(); ++p) {
        x0 = std::min(x0, tin.points[p].X), x1 = std::max(x1, tin.points[p].X);
        y0 = std::min(y0, tin.points[p].Y), y1 = std::max(y1, tin.points[p].Y);
    }
    const double margin = 3 * step;
    std::vector<std::array<double, 2>> at;
    for (double x = x0 - margin; x <= x1 + margin; x += 4.3 * step)
        for (double y = y0 - margin; y <= y1 + margin; y += step) at.push_back({x, y});
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    for (int32_t i = 1; i <= tin.LineCount(); ++i) {
        const stTriLine& l = tin.lines[i];
        const int32_t a = TriPoint(l.start), b = TriPoint(l.end);
        if (a < 1 || b < 1 || a > tin.PointCount() || b > tin.PointCount()) continue;
        const stRndPoint &p = tin.points[a], &q = tin.points[b];
        for (const double t : {0.0, u01(rng), 0.5})
            at.push_back({p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y)});
    }
    for (int k = 0; k < 2000; ++k)
        at.push_back({x0 - margin + (x1 - x0 + 2 * margin) * u01(rng), y0 - margin + (y1 - y0 + 2 * margin) * u01(rng)});
    return at;
}

// A cursor query against the plain one: the same line, the height's bits, and z
// untouched where nothing is found.
void ExpectSameAnswer(int32_t plainLine, double plainZ, int32_t line, double z, double x, double y)
{
    ASSERT_EQ(line, plainLine) << "(" << x << ", " << y << ")";
    ASSERT_EQ(std::memcmp(&z, &plainZ, sizeof(double)), 0) << "(" << x << ", " << y << ")";
}

// TINs of every kind the queries meet: holes, triangles turning clockwise, damaged
// records, overlapping parts, a tiny one.
struct QueryTin {
    const char* name;
    TestTin tin;
    double step;         // of the rows
    double walkedShare;  // of the queries the walk answers, at least
};

std::vector<QueryTin> QueryTins()
{
    using Case = QueryTin;
    const auto terrain = [](double x, double y) { return Terrain(x + 35000.0, y - 12000.0); };
    std::vector<Case> cases;
    cases.push_back({"sound, far from the origin", JitteredGrid(40, 30, 10.0, 2.0, 11, terrain, -35000.0, 12000.0),
                     1.3, 0.9});
    TestTin holes = JitteredGrid(40, 40, 5.0, 1.0, 3, Terrain);
    for (int32_t i = 1; i <= holes.LineCount(); ++i) {   // a round hole and a square one
        stTriLine& l = holes.lines[i];
        const stRndPoint &a = holes.points[l.start], &b = holes.points[l.end];
        const double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
        if (std::hypot(mx - 60, my - 70) < 22 || (mx > 130 && mx < 160 && my > 20 && my < 60)) l.start = -l.start;
    }
    cases.push_back({"holes", holes, 0.7, 0.8});
    TestTin mirrored = JitteredGrid(30, 30, 2.0, 0.3, 6, Terrain);
    for (stRndPoint& p : mirrored.points) std::swap(p.X, p.Y);   // every triangle turns the other way
    cases.push_back({"clockwise triangles", mirrored, 0.31, 0.85});
    TestTin damaged = JitteredGrid(30, 30, 2.0, 0.3, 6, Terrain);
    DamageLines(&damaged, 7);
    cases.push_back({"damaged records", damaged, 0.31, 0.0});
    cases.push_back({"bridge over the ground", BridgeOverGround(), 0.9, 0.5});
    cases.push_back({"tiny TIN", JitteredGrid(6, 6, 0.01, 0.002, 5, Terrain, 5.0, 5.0), 0.0013, 0.6});
    return cases;
}

// Cursor queries give FindZ's and FindZInRange's lines and heights bit for bit,
// wherever the point lies (inside, on a line or a corner, off the TIN, in a hole)
// and whatever the TIN (holes, triangles turning clockwise, damaged records,
// overlapping parts); on a sound TIN the walk answers most queries of a row.
TEST(TriMeshSearch, CursorQueriesAnswerAsThePlainOnes)
{
    for (const QueryTin& c : QueryTins()) {
        SCOPED_TRACE(c.name);
        WalkingGrid grid;
        ASSERT_EQ(grid.BuildGrid(c.tin.points.data(), c.tin.PointCount(), c.tin.lines.data(), c.tin.LineCount()), 0);
        EXPECT_EQ(grid.BuildWalk(), c.walkedShare > 0.0);
        const std::vector<std::array<double, 2>> at = CursorQueries(c.tin, c.step, 3);
        stTriCursor cursor, lowCursor;
        int64_t walked = 0, rowQueries = 0;
        const size_t rows = at.size() - 2000 - 3 * static_cast<size_t>(c.tin.LineCount());
        for (size_t k = 0; k < at.size(); ++k) {
            const double x = at[k][0], y = at[k][1];
            if (k < rows) {
                ++rowQueries;
                walked += grid.Walks(cursor, x, y);
            }
            double plainZ = -7.0, z = -7.0;
            const int32_t plain = grid.FindZ(x, y, &plainZ);
            const int32_t line = grid.FindZ(x, y, &z, &cursor);
            ExpectSameAnswer(plain, plainZ, line, z, x, y);
            plainZ = z = -7.0;
            const int32_t low = grid.FindZInRange(x, y, &plainZ);
            const int32_t lowLine = grid.FindZInRange(x, y, &z, &lowCursor);
            ExpectSameAnswer(low, plainZ, lowLine, z, x, y);
        }
        EXPECT_GE(static_cast<double>(walked), c.walkedShare * static_cast<double>(rowQueries));
        if (c.walkedShare == 0.0) EXPECT_EQ(walked, 0);
    }
}

// A grid that reads its copy of the corners gives the lines and heights of one
// that reads the point records, bit for bit, plainly and from a cursor, on every
// kind of TIN (and on one whose numbering scatters neighbours); a rebuild drops
// the copy.
TEST(TriMeshSearch, CornerCopyAnswersAsTheRecords)
{
    std::vector<QueryTin> cases = QueryTins();
    QueryTin scattered{"numbered at random", JitteredGrid(30, 30, 2.0, 0.3, 6, Terrain), 0.31, 0.0};
    ShuffleTinNumbering(scattered.tin.points.data(), scattered.tin.PointCount(), scattered.tin.lines.data(),
                        scattered.tin.LineCount(), 12, false);
    cases.push_back(scattered);
    for (const QueryTin& c : cases) {
        SCOPED_TRACE(c.name);
        const TestTin& t = c.tin;
        CTriMeshSearch records, copied;
        ASSERT_EQ(records.BuildGrid(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()), 0);
        ASSERT_EQ(copied.BuildGrid(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()), 0);
        ASSERT_TRUE(copied.BuildCornerCopy());
        EXPECT_TRUE(copied.HasCornerCopy());
        EXPECT_FALSE(records.HasCornerCopy());
        const bool walks = copied.BuildWalk();
        stTriCursor cursor, lowCursor;
        for (const auto& [x, y] : CursorQueries(t, c.step, 5)) {
            // The plain query and the copy's, the copy's from a cursor too, for
            // either rule of the holding triangle.
            using Plain = int32_t (CTriMeshSearch::*)(double, double, double*) const;
            using FromCursor = int32_t (CTriMeshSearch::*)(double, double, double*, stTriCursor*) const;
            const std::tuple<Plain, FromCursor, stTriCursor*> rules[] = {
                {&CTriMeshSearch::FindZ, &CTriMeshSearch::FindZ, &cursor},
                {&CTriMeshSearch::FindZInRange, &CTriMeshSearch::FindZInRange, &lowCursor}};
            for (const auto& [plainQuery, cursorQuery, kept] : rules) {
                double plainZ = -7.0, z = -7.0;
                const int32_t plain = (records.*plainQuery)(x, y, &plainZ);
                const int32_t line = (copied.*plainQuery)(x, y, &z);
                ExpectSameAnswer(plain, plainZ, line, z, x, y);
                z = -7.0;
                const int32_t walked = (copied.*cursorQuery)(x, y, &z, walks ? kept : nullptr);
                ExpectSameAnswer(plain, plainZ, walked, z, x, y);
            }
        }
        ASSERT_EQ(copied.BuildGrid(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()), 0);
        EXPECT_FALSE(copied.HasCornerCopy());
    }
}

// A cursor kept from another grid, or from before a rebuild, is only a place to
// start from: an answer never depends on it. A released grid forgets its table.
TEST(TriMeshSearch, CursorsOutOfPlaceAreHarmless)
{
    const TestTin tin = JitteredGrid(20, 20, 5.0, 1.0, 2, Terrain);
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
    ASSERT_TRUE(grid.BuildWalk());
    for (const int64_t slot : {int64_t{-5}, int64_t{0}, int64_t{1}, int64_t{400}, int64_t{1} << 40}) {
        stTriCursor cursor{slot};
        double z = 0.0, plainZ = 0.0;
        const int32_t line = grid.FindZ(51.3, 47.9, &z, &cursor);
        const int32_t plain = grid.FindZ(51.3, 47.9, &plainZ);
        ExpectSameAnswer(plain, plainZ, line, z, 51.3, 47.9);
        EXPECT_NE(line, 0);
    }
    stTriCursor cursor;
    double z = -1.0;
    EXPECT_EQ(grid.FindZ(std::nan(""), 5.0, &z, &cursor), 0);
    grid.Release();
    EXPECT_EQ(grid.FindZ(51.3, 47.9, &z, &cursor), 0);
    EXPECT_EQ(z, -1.0);
    const TestTin other = JitteredGrid(30, 10, 5.0, 1.0, 4, Terrain);
    ASSERT_EQ(grid.BuildGrid(other.points.data(), other.PointCount(), other.lines.data(), other.LineCount()), 0);
    ASSERT_TRUE(grid.BuildWalk());
    const int32_t line = grid.FindZ(51.3, 47.9, &z, &cursor);
    double plainZ = 0.0;
    const int32_t plain = grid.FindZ(51.3, 47.9, &plainZ);
    ExpectSameAnswer(plain, plainZ, line, z, 51.3, 47.9);
}

} // namespace

// A surveyed height comes back exactly where it was surveyed: at every TIN point,
// and on every TIN line between two points of the same height (there the plane
// holds that height along the whole line), from the grid, from a cursor, from the
// lower-surface query, from the corner copy and from the linear search over the
// lines. A jittered TIN of millimetre heights, and one whose rows of points are
// levels, its plan positions on a 1/64 m raster so that the points a quarter,
// half and three quarters along a line lie on it exactly.
TEST(TriMeshSearch, HeightsAtPointsAndOnLevelLinesAreExact)
{
    const auto mm = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    TestTin levels = JitteredGrid(18, 16, 7.0, 1.3, 23, Terrain, 30000.0, -12000.0);
    for (int32_t p = 1; p <= levels.PointCount(); ++p) {
        stRndPoint& q = levels.points[p];
        q.X = std::round(q.X * 64.0) / 64.0;
        q.Y = std::round(q.Y * 64.0) / 64.0;
        q.Z = mm(200.25 + 0.37 * std::round((q.X - 30000.0) / 7.0));
    }
    struct Case {
        const char* name;
        TestTin tin;
        bool levelLines;
    };
    const Case cases[] = {
        {"jittered, millimetre heights",
         JitteredGrid(
             24, 20, 7.0, 1.3, 17, [&](double x, double y) { return mm(Terrain(x + 35210.0, y - 12480.0) + 150.0); },
             -35210.0, 12480.0),
         false},
        {"rows of points at levels", levels, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestTin& tin = c.tin;
        CTriMeshSearch grid, copied;
        ASSERT_EQ(grid.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
        ASSERT_EQ(copied.BuildGrid(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount()), 0);
        ASSERT_TRUE(copied.BuildCornerCopy());
        ASSERT_TRUE(grid.BuildWalk());
        struct Place {
            double x, y, z;
        };
        std::vector<Place> places;
        for (int32_t p = 1; p <= tin.PointCount(); ++p)
            places.push_back({tin.points[p].X, tin.points[p].Y, tin.points[p].Z});
        for (int32_t i = 1; i <= tin.LineCount(); ++i) {
            const stRndPoint &a = tin.points[tin.lines[i].start], &b = tin.points[tin.lines[i].end];
            if (a.Z != b.Z) continue;
            for (const double t : {0.25, 0.5, 0.75})
                places.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y), a.Z});
        }
        if (c.levelLines) ASSERT_GT(places.size(), static_cast<size_t>(tin.PointCount()));
        stTriCursor cursor;
        int wrong = 0;
        for (const Place& p : places) {
            double z[5] = {-1.0, -1.0, -1.0, -1.0, -1.0};
            ASSERT_NE(grid.FindZ(p.x, p.y, &z[0]), 0);
            ASSERT_NE(grid.FindZ(p.x, p.y, &z[1], &cursor), 0);
            ASSERT_NE(grid.FindZInRange(p.x, p.y, &z[2]), 0);
            ASSERT_NE(copied.FindZ(p.x, p.y, &z[3]), 0);
            ASSERT_NE(TinFindTriangleZ(p.x, p.y, tin.points.data(), tin.lines.data(), tin.LineCount(), &z[4],
                                       nullptr),
                      0);
            for (int k = 0; k < 5; ++k) {
                if (z[k] == p.z) continue;
                if (++wrong <= 5)
                    ADD_FAILURE() << std::setprecision(17) << "query " << k << " at (" << p.x << ", " << p.y
                                  << "): " << z[k] << " instead of " << p.z;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
