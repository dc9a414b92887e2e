// Cross sections against the ground worked out independently: every triangle of
// the TIN clipped to the section's half line, heights by the triangle's plane.
// A table of TINs and section lines (a hole, a notch of the outline, lines
// through TIN points and along TIN lines, a ridge line, a near-vertical wall,
// sections shorter than the interval, far from the origin) is cut by the
// crossing and the sampling calculations, the one following the TIN, the one
// from the TIN-line crossings and the section between two picked points;
// every row must lie on its half line and on the ground, every end of ground
// under the line must be a row, the straight line between two rows must be the
// ground wherever ground lies between them, and sampled rows must stand at
// every interval step on the ground and nowhere off it.

#include "sections/SectionCalc.h"

#include "app/StartValues.h"
#include "sections/LineProfile.h"
#include "sections/SectionState.h"
#include "sections/TwoPointSection.h"
#include "tests/sections/SectionCalcFixture.h"
#include "tests/sections/SectionTestTin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace section_brute {
namespace {

using namespace section_calc;

// ---- The ground by brute force --------------------------------------------------------

// The part of a half line inside one triangle: distances from the centre and
// the heights there.
struct Piece {
    double s0, z0, s1, z1;
    double HeightAt(double s) const { return s1 > s0 ? z0 + (z1 - z0) * (s - s0) / (s1 - s0) : z0; }
};

struct BruteGround {
    std::vector<Piece> pieces;
    double length = 0.0;

    // Heights of the ground at s (one per triangle the point lies in).
    std::vector<double> HeightsAt(double s, double tol = 1e-7) const
    {
        std::vector<double> h;
        for (const Piece& p : pieces)
            if (s >= p.s0 - tol && s <= p.s1 + tol) h.push_back(p.HeightAt(std::clamp(s, p.s0, p.s1)));
        return h;
    }
    bool Covered(double s, double tol = 1e-7) const { return !HeightsAt(s, tol).empty(); }
    double End() const
    {
        double e = -1.0;
        for (const Piece& p : pieces) e = std::max(e, p.s1);
        return e;
    }
};

// The half line from (cx, cy) along the unit (ux, uy) over length, clipped to
// every triangle of tin. Coordinates are taken relative to the centre so that
// large ones lose nothing.
BruteGround CutTin(const TestTin& tin, double cx, double cy, double ux, double uy, double length)
{
    BruteGround g;
    g.length = length;
    for (const auto& t : tin.triangles) {
        double px[3], py[3], pz[3];
        for (int k = 0; k < 3; ++k) {
            const stRndPoint& p = tin.points[t[k]];
            px[k] = p.X - cx;
            py[k] = p.Y - cy;
            pz[k] = p.Z;
        }
        // Orientation: the inside of each edge has the sign of the apex.
        double lo = 0.0, hi = length;
        bool empty = false;
        for (int k = 0; k < 3 && !empty; ++k) {
            const int a = k, b = (k + 1) % 3, c = (k + 2) % 3;
            const double ex = px[b] - px[a], ey = py[b] - py[a];
            auto side = [&](double x, double y) { return ex * (y - py[a]) - ey * (x - px[a]); };
            const double sc = side(px[c], py[c]);
            if (sc == 0.0) {
                empty = true;
                break;
            }
            const double sign = sc > 0.0 ? 1.0 : -1.0;
            // f(s) = sign * side(s u) = f0 + f1 s >= 0
            const double f0 = sign * side(0.0, 0.0);
            const double f1 = sign * (ex * uy - ey * ux);
            const double tol = 1e-9 * std::sqrt(ex * ex + ey * ey);
            if (std::fabs(f1) < 1e-15) {
                if (f0 < -tol) empty = true;
                continue;
            }
            const double s = -f0 / f1;
            if (f1 > 0.0) lo = std::max(lo, s - tol / f1);
            else hi = std::min(hi, s - tol / f1);
            if (lo > hi) empty = true;
        }
        if (empty) continue;
        // The plane through the triangle.
        const double ax = px[1] - px[0], ay = py[1] - py[0], az = pz[1] - pz[0];
        const double bx = px[2] - px[0], by = py[2] - py[0], bz = pz[2] - pz[0];
        const double det = ax * by - ay * bx;
        auto height = [&](double s) {
            const double x = s * ux - px[0], y = s * uy - py[0];
            const double alpha = (x * by - y * bx) / det, beta = (ax * y - ay * x) / det;
            return pz[0] + alpha * az + beta * bz;
        };
        g.pieces.push_back({lo, height(lo), hi, height(hi)});
    }
    return g;
}

// line: (distance, height) points by growing distance. Every end of a piece
// of ground is one of its points (ends at one place once), and the straight
// line between two points is the ground wherever ground lies between them.
void ExpectLineIsTheGround(const BruteGround& g, const std::vector<std::pair<double, double>>& line)
{
    for (const Piece& p : g.pieces) {
        for (const auto& [s, z] : {std::pair{p.s0, p.z0}, std::pair{p.s1, p.z1}}) {
            if (s < JODN_LINE_TOL) continue;
            const bool found = std::any_of(line.begin(), line.end(), [&](const std::pair<double, double>& q) {
                return std::fabs(q.first - s) <= JODN_LINE_TOL && std::fabs(q.second - z) <= JODN_LINE_TOL;
            });
            EXPECT_TRUE(found) << "no point at the ground's crossing " << s << " height " << z;
        }
    }
    for (size_t k = 1; k < line.size(); ++k) {
        const double a = line[k - 1].first, b = line[k].first;
        EXPECT_LE(a, b + 1e-9) << "points out of order at " << b;
        if (b - a < 1e-6) continue;
        for (const double f : {0.25, 0.5, 0.75}) {
            const double s = a + f * (b - a);
            const std::vector<double> hs = g.HeightsAt(s);
            if (hs.empty()) continue;   // a gap: no ground between the edges
            const double drawn = line[k - 1].second + f * (line[k].second - line[k - 1].second);
            double best = 1e300;
            for (const double z : hs) best = std::min(best, std::fabs(z - drawn));
            EXPECT_LT(best, 1e-6) << "the line between " << a << " and " << b << " leaves the ground at " << s;
        }
    }
}

// ---- TINs of the table ----------------------------------------------------------------

using Height = std::function<double(double, double)>;

// A grid of points at xs x ys (moved by x0, y0), cells split along the
// diagonal from their low corner (or the other one where flip says), cells for
// which skip says so left out.
TestTin GridTin(const std::vector<double>& xs, const std::vector<double>& ys, const Height& z, double x0, double y0,
                const std::function<bool(int, int)>& skip = nullptr,
                const std::function<bool(int, int)>& flip = nullptr)
{
    TestTin tin;
    std::vector<std::vector<int32_t>> id(xs.size(), std::vector<int32_t>(ys.size()));
    for (size_t i = 0; i < xs.size(); ++i)
        for (size_t j = 0; j < ys.size(); ++j) id[i][j] = tin.AddPoint(x0 + xs[i], y0 + ys[j], z(xs[i], ys[j]));
    for (int i = 0; i + 1 < static_cast<int>(xs.size()); ++i)
        for (int j = 0; j + 1 < static_cast<int>(ys.size()); ++j) {
            if (skip && skip(i, j)) continue;
            if (flip && flip(i, j)) {
                tin.AddTriangle(id[i][j], id[i + 1][j], id[i][j + 1]);
                tin.AddTriangle(id[i + 1][j], id[i + 1][j + 1], id[i][j + 1]);
            } else {
                tin.AddTriangle(id[i][j], id[i + 1][j], id[i + 1][j + 1]);
                tin.AddTriangle(id[i][j], id[i + 1][j + 1], id[i][j + 1]);
            }
        }
    tin.MakeLines(5);
    return tin;
}

std::vector<double> Steps(double from, double step, int count)
{
    std::vector<double> v;
    for (int k = 0; k <= count; ++k) v.push_back(from + step * k);
    return v;
}

double Ridge(double x, double y) { return 100.0 - 0.3 * std::fabs(x - 20.0) + 0.02 * y + 0.001 * x * y; }

// A station of the table: the section line and the TIN under it; coordinates
// relative to the TIN's origin.
struct Case {
    const char* name;
    std::function<TestTin()> tin;
    double x0, y0;           // the TIN's origin
    double cx, cy, ux, uy;   // centre and the unit vector to the right end
    double left, right;
    // The whole line, from the left end to the right end: its start and length.
    struct Whole {
        double x, y, length;
    };
    Whole WholeLine() const { return {x0 + cx - left * ux, y0 + cy - left * uy, left + right}; }
};

const double kR = std::sqrt(0.5);

TestTin HoleTin(double x0, double y0)
{
    return GridTin(Steps(0, 5, 8), Steps(0, 5, 8), Ridge, x0, y0,
                   [](int i, int j) { return i >= 3 && i <= 4 && j >= 3 && j <= 4; });
}
TestTin NotchTin()
{
    return GridTin(Steps(0, 5, 8), Steps(0, 5, 8), Ridge, 0, 0, [](int i, int j) { return i >= 3 && i <= 4 && j >= 4; });
}
TestTin PlainTin() { return GridTin(Steps(0, 5, 8), Steps(0, 5, 8), Ridge, 0, 0, nullptr, [](int i, int j) {
    return (i + j) % 2 == 1;
}); }
// A wall 3 m high between x = 10 and x = 10.0004.
TestTin WallTin()
{
    return GridTin({0, 5, 10, 10.0004, 15, 20}, Steps(0, 5, 4),
                   [](double x, double y) { return 100.0 + 0.02 * y + (x > 10.0002 ? 3.0 : 0.0); }, 0, 0);
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"across a hole", [] { return HoleTin(0, 0); }, 0, 0, 5, 21, 1, 0, 5, 30},
        {"centre in a hole", [] { return HoleTin(0, 0); }, 0, 0, 20, 21, kR, -kR, 14, 14},
        {"leaving and re-entering the outline", NotchTin, 0, 0, 5, 31, 1, 0, 10, 40},
        {"from outside the outline", NotchTin, 0, 0, -6, 12, 1, 0, 3, 30},
        {"through TIN points", PlainTin, 0, 0, 10, 10, kR, kR, 10 * std::sqrt(2.0), 30},
        {"along a TIN line", PlainTin, 0, 0, 12.5, 15, 1, 0, 12.5, 27.5},
        {"along a TIN line from a point", PlainTin, 0, 0, 15, 15, 0, 1, 15, 25},
        {"along the ridge line", PlainTin, 0, 0, 20, 12, 0, -1, 20, 12},
        {"across the ridge line", PlainTin, 0, 0, 20, 12.3, 0.6, -0.8, 14, 16},
        {"across a wall", WallTin, 0, 0, 2, 7, 1, 0, 2, 16},
        {"a wall on the left", WallTin, 0, 0, 17, 12, 1, 0, 15, 2},
        {"shorter than the interval", PlainTin, 0, 0, 21, 17, kR, -kR, 0.4, 0.7},
        {"far from the origin", [] { return HoleTin(-135000.25, 48000.75); }, -135000.25, 48000.75, 2, 22, 0.8,
         -0.6, 2, 37},
    };
    return cases;
}

class SectionBruteForceTest : public SectionCalcTest {
protected:
    // Station 1 of the case, its TIN loaded.
    TestTin Load(const Case& c)
    {
        const TestTin tin = c.tin();
        LoadTestTin(tin);
        SetStations({MakeStation(0.0, c.x0 + c.cx, c.y0 + c.cy, c.ux, c.uy, c.left, c.right, "S")});
        SetIpBox(c.x0 - 10, c.y0 - 10, c.x0 + 50, c.y0 + 50);
        return tin;
    }
    // f(case, its TIN) for every case of the table, its TIN and station loaded.
    void ForEachCase(const std::function<void(const Case&, const TestTin&)>& f)
    {
        for (const Case& c : Cases()) {
            SCOPED_TRACE(c.name);
            f(c, Load(c));
        }
    }
    BruteGround Ground(const TestTin& tin, const Case& c, int side)
    {
        const double sign = side == 0 ? -1.0 : 1.0;
        return CutTin(tin, c.x0 + c.cx, c.y0 + c.cy, sign * c.ux, sign * c.uy, side == 0 ? c.left : c.right);
    }

    // Rows on the half line and on the ground; the ground's ends all rows; the
    // straight line between rows the ground wherever ground lies there.
    void ExpectCrossingRows(const TestTin& tin, const Case& c)
    {
        const stOdnStation h = Header(1);
        const BruteGround centre = Ground(tin, c, 1);
        const std::vector<double> hc = centre.HeightsAt(0.0);
        if (hc.empty()) {
            EXPECT_EQ(h.centreFlag, 1) << "a centre off the TIN has no ground height";
        } else {
            EXPECT_EQ(h.centreFlag, 0);
            EXPECT_NEAR(h.groundHeight, hc.front(), 1e-6);
        }
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            const BruteGround g = Ground(tin, c, side);
            const std::vector<Row> rows = SideOnTheGround(g, c, side);
            std::vector<std::pair<double, double>> line;
            if (!hc.empty()) line.push_back({0.0, h.groundHeight});
            for (const Row& r : rows) line.push_back({r.d, r.h});
            ExpectLineIsTheGround(g, line);
            if (g.End() >= 0.0 && !rows.empty())
                EXPECT_NEAR(rows.back().d, g.End(), 1e-6) << "the side ends where the ground under it ends";
        }
    }

    // A row at every interval step on the ground, none in a gap, the last at
    // the end of the ground.
    void ExpectSampledRows(const TestTin& tin, const Case& c, double interval)
    {
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            const BruteGround g = Ground(tin, c, side);
            const std::vector<Row> rows = SideOnTheGround(g, c, side);
            const double end = g.End();
            if (end < JODN_LINE_TOL) continue;
            ASSERT_FALSE(rows.empty());
            EXPECT_NEAR(rows.back().d, end, 1e-6);
            for (int j = 1; j * interval < end - JODN_LINE_TOL; ++j) {
                const double s = j * interval;
                const bool inside = g.Covered(s + 2 * JODN_LINE_TOL, 0.0) && g.Covered(s - 2 * JODN_LINE_TOL, 0.0);
                const bool outside = !g.Covered(s, 2 * JODN_LINE_TOL);
                const bool found =
                    std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return std::fabs(r.d - s) < 1e-6; });
                if (inside) EXPECT_TRUE(found) << "no row at the step " << s;
                if (outside) EXPECT_FALSE(found) << "a row in a gap at " << s;
            }
        }
    }

    // The rows of one side of station 1, each checked to lie on the ground g.
    std::vector<Row> SideOnTheGround(const BruteGround& g, const Case& c, int side)
    {
        std::vector<Row> rows = Side(1, side);
        ExpectRowsOnTheGround(g, c, side == 0 ? -1.0 : 1.0, rows);
        return rows;
    }

    void ExpectRowsOnTheGround(const BruteGround& g, const Case& c, double sign, const std::vector<Row>& rows)
    {
        for (const Row& r : rows) {
            EXPECT_NEAR(r.x, c.x0 + c.cx + sign * r.d * c.ux, 1e-6) << r.d;
            EXPECT_NEAR(r.y, c.y0 + c.cy + sign * r.d * c.uy, 1e-6) << r.d;
            const std::vector<double> hs = g.HeightsAt(r.d, 1e-6);
            double best = 1e300;
            for (const double z : hs) best = std::min(best, std::fabs(z - r.h));
            EXPECT_LT(best, 1e-6) << "row at " << r.d << " height " << r.h
                                  << (hs.empty() ? " off the ground" : " not the ground's height");
        }
    }
};

TEST_F(SectionBruteForceTest, CrossingRowsAreTheGroundUnderTheLine)
{
    ForEachCase([&](const Case& c, const TestTin& tin) {
        ASSERT_FALSE(ComputeJodnSections(JODN_SOURCE_TIN, 1).failed);
        ExpectCrossingRows(tin, c);
    });
}

TEST_F(SectionBruteForceTest, FollowedRowsAreTheGroundUnderTheLine)
{
    ForEachCase([&](const Case& c, const TestTin& tin) {
        ASSERT_FALSE(ComputeJodnFollowTin(1).failed);
        ExpectCrossingRows(tin, c);
    });
}

// From the crossings of the TIN lines: a centre in a hole of the TIN has no
// ground height either, though ground lies on both sides.
TEST_F(SectionBruteForceTest, TinLineCrossingRowsAreTheGroundUnderTheLine)
{
    ForEachCase([&](const Case& c, const TestTin& tin) {
        ASSERT_FALSE(ComputeCrossOdnSections().failed);
        ExpectCrossingRows(tin, c);
    });
}

// The section between two picked points (the left end and the right end of
// each case's line), from the TIN: the ground from the first point to the
// second.
TEST_F(SectionBruteForceTest, TwoPointSectionIsTheGroundUnderTheLine)
{
    g_TriValid = 1;
    ForEachCase([&](const Case& c, const TestTin& tin) {
        const auto [x1, y1, length] = c.WholeLine();
        g_LineEnds[0] = stLineEnd{x1, y1, 0, 0, 0};
        g_LineEnds[1] = stLineEnd{x1 + length * c.ux, y1 + length * c.uy, 0, 0, 0};
        g_QdnClickCount = 2;
        const BruteGround g = CutTin(tin, x1, y1, c.ux, c.uy, length);
        ASSERT_EQ(CalcTwoPointSection(TWO_POINT_BY_TIN), TWO_POINT_SECTION_DONE);
        const std::vector<Row> rows = Side(1, 1);
        const Case from{c.name, c.tin, c.x0, c.y0, x1 - c.x0, y1 - c.y0, c.ux, c.uy, 0.0, length};
        ExpectRowsOnTheGround(g, from, 1.0, rows);
        std::vector<std::pair<double, double>> line;
        for (const Row& r : rows) line.push_back({r.d, r.h});
        ExpectLineIsTheGround(g, line);
    });
}

// The longitudinal line along each case's line, three stations on it (its
// ends and its middle): the station centres with ground and the ground
// between them, by chainage.
TEST_F(SectionBruteForceTest, LongitudinalLineIsTheGroundUnderTheCentreLine)
{
    g_JdnCrossCalc = 1;
    ForEachCase([&](const Case& c, const TestTin& tin) {
        const auto [x1, y1, length] = c.WholeLine();
        std::vector<stRsnStation> st;
        for (int k = 0; k <= 2; ++k) {
            const double d = length * k / 2.0;
            st.push_back(MakeStation(100.0 + d, x1 + d * c.ux, y1 + d * c.uy, c.uy, -c.ux, 1.0, 1.0, "L"));
        }
        SetStations(st);
        for (const bool follow : {false, true}) {
            SCOPED_TRACE(follow ? "following the TIN" : "crossings");
            ASSERT_FALSE((follow ? ComputeJodnFollowTin(1) : ComputeJodnSections(JODN_SOURCE_TIN, 1)).failed);
            const BruteGround g = CutTin(tin, x1, y1, c.ux, c.uy, length);
            std::vector<std::pair<double, double>> line;
            for (int32_t k = 1; k <= g_ProfilePointCount; ++k) {
                const stProfilePoint& p = g_ProfilePoints[k];
                const double d = p.chainage - 100.0;
                EXPECT_NEAR(p.X, x1 + d * c.ux, 1e-6) << d;
                EXPECT_NEAR(p.Y, y1 + d * c.uy, 1e-6) << d;
                line.push_back({d, p.groundHeight});
            }
            ExpectLineIsTheGround(g, line);
        }
    });
}

// The pieces of a plan segment in the TIN's triangles (the quick sections and
// the profile tools are made of them), along each case's whole line: each
// piece of ground under the line, none elsewhere.
TEST_F(SectionBruteForceTest, ProfilePiecesAreTheTrianglesCutByTheLine)
{
    ForEachCase([&](const Case& c, const TestTin& tin) {
        const auto [x1, y1, length] = c.WholeLine();
        const BruteGround g = CutTin(tin, x1, y1, c.ux, c.uy, length);
        std::vector<stProfileSegment> segments;
        const int32_t n =
            CollectTinProfileSegments(x1, y1, x1 + length * c.ux, y1 + length * c.uy, &segments);
        std::vector<Piece> found;
        for (int32_t k = 1; k <= n; ++k) {
            const stProfileSegment& q = segments[static_cast<size_t>(k)];
            const double a = (q.entryX - x1) * c.ux + (q.entryY - y1) * c.uy;
            const double b = (q.exitX - x1) * c.ux + (q.exitY - y1) * c.uy;
            EXPECT_NEAR(std::fabs((q.entryX - x1) * c.uy - (q.entryY - y1) * c.ux), 0.0, 1e-6) << "off the line";
            EXPECT_NEAR(std::fabs((q.exitX - x1) * c.uy - (q.exitY - y1) * c.ux), 0.0, 1e-6) << "off the line";
            found.push_back(a <= b ? Piece{a, q.entryZ, b, q.exitZ} : Piece{b, q.exitZ, a, q.entryZ});
        }
        // Heights by the brute piece's plane at the found ends: on a wall a
        // hair along the line is a good part of a metre in height.
        auto same = [](const Piece& p, const Piece& q) {
            return std::fabs(p.s0 - q.s0) < 1e-6 && std::fabs(p.s1 - q.s1) < 1e-6 &&
                   std::fabs(p.HeightAt(q.s0) - q.z0) < 1e-6 && std::fabs(p.HeightAt(q.s1) - q.z1) < 1e-6;
        };
        for (const Piece& p : g.pieces) {
            if (p.s1 - p.s0 < 1e-5) continue;   // a corner touched
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Piece& q) { return same(p, q); }))
                << "no piece from " << p.s0 << " to " << p.s1;
        }
        for (const Piece& q : found)
            EXPECT_TRUE(std::any_of(g.pieces.begin(), g.pieces.end(), [&](const Piece& p) { return same(p, q); }))
                << "a piece from " << q.s0 << " to " << q.s1 << " that no triangle gives";
    });
}

// Sampled, from the crossings and from the TIN-line crossings: a row at every
// interval step on the ground (linear interpolation between crossings is the
// ground itself), none in a hole or outside the outline, the last at the end
// of the ground.
TEST_F(SectionBruteForceTest, SampledRowsStandAtEveryStepOnTheGround)
{
    g_OdnSource = 1;
    g_OdnInterpolation = 0;
    for (const double interval : {5.0, 1.0, 0.37}) {
        g_StationPitch[1] = interval;
        for (const Case& c : Cases()) {
            SCOPED_TRACE(testing::Message() << c.name << " every " << interval);
            const TestTin tin = Load(c);
            for (const bool lineCrossings : {false, true}) {
                SCOPED_TRACE(lineCrossings ? "from the TIN-line crossings" : "from the crossings");
                const stJodnOutcome out =
                    lineCrossings ? ComputeCrossOdnSections() : ComputeJodnSections(JODN_SOURCE_TIN, 1);
                ASSERT_FALSE(out.failed);
                ExpectSampledRows(tin, c, interval);
            }
        }
    }
}

}   // namespace
}   // namespace section_brute
