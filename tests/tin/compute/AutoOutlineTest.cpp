// The automatic outline on small arrays: the start and turn direction, gaps
// bridged, an open outline continued, excluded points, stopping, the failures
// and their causes; and on random and survey-like sets a closed outline that is
// a simple counter-clockwise polygon holding every usable point.

#include "tests/tin/TinTestData.h"
#include "tin/AutoOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds point sets to TraceAutoOutline and checks the outline it leaves. Points are numbered from
// 1 behind a dummy at index 0; the list holds the count in entry 0, the outline from entry 1 and,
// once closed, the first point again after the last. A test adds points, may preset an open
// outline, calls Run, then reads the list and the points' state bytes, both changed in place.
// CheckRing judges closed results with geometry of its own, so it shares no code with the tracing.
// X grows north and Y east.
struct Walk {
    std::vector<stRndPoint> points{stRndPoint{}};
    std::vector<int32_t> list = std::vector<int32_t>(64 + 2, 0);

    // Returns the number of the new point: the dummy already fills index 0, so the first point
    // added is 1. Z and state start at zero.
    int32_t Add(double x, double y, int16_t flag1 = 0)
    {
        stRndPoint p{};
        p.X = x, p.Y = y, p.flag1 = flag1;
        points.push_back(p);
        return static_cast<int32_t>(points.size()) - 1;
    }
    int32_t Count() const { return static_cast<int32_t>(points.size()) - 1; }
    int Run(double w, stAutoOutlineReport* report, const stAutoOutlineHooks& hooks = {})
    {
        // Room for the count, every point once, the closing repeat and one spare entry. Resizing
        // keeps what is there, so an open outline set by the test before the call survives.
        if (list.size() < points.size() + 2) list.resize(points.size() + 2, 0);
        return TraceAutoOutline(points.data(), Count(), list.data(), static_cast<int32_t>(list.size()), nullptr, w,
                                hooks, report);
    }
    // The outline without its closing repeat, so code that walks the ring has to wrap from the
    // last point to the first itself. An empty list gives an empty ring.
    std::vector<int32_t> Outline() const { return {list.begin() + 1, list.begin() + 1 + list[0]}; }
};

// Twice the signed area on the map, positive counter-clockwise (east right, north up).
double SignedArea2(const Walk& w)
{
    double s = 0.0;
    const auto ring = w.Outline();
    for (size_t i = 0; i < ring.size(); ++i) {
        const stRndPoint& a = w.points[ring[i]];
        const stRndPoint& b = w.points[ring[(i + 1) % ring.size()]];
        // The shoelace sum with Y as the abscissa, because Y is east. For west (0, 0), east (0,
        // 10), north (10, 5), given as X, Y, only the edge from east to north contributes: 10 * 10
        // - 5 * 0 = 100, twice the area of 50.
        s += a.Y * b.X - b.Y * a.X;
    }
    return s;
}

// Positive when b lies to the left of the direction o -> a on the map, zero when the three are in
// line. The value is the distance from that line times the length of o -> a, not a distance.
double Cross(const stRndPoint& o, const stRndPoint& a, const stRndPoint& b)
{
    return (a.Y - o.Y) * (b.X - o.X) - (a.X - o.X) * (b.Y - o.Y);
}

// True only where each segment has the other's ends strictly on opposite sides. A shared end, a
// touch or an overlap in line makes one of the products zero and does not count.
bool ProperCross(const stRndPoint& a, const stRndPoint& b, const stRndPoint& c, const stRndPoint& d)
{
    const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The first way the closed outline fails to be a simple counter-clockwise ring
// holding every usable point (inside or on it), "" when it is one.
std::string CheckRing(const Walk& w)
{
    // The order of the checks matters: the ring must have points before its closing entry is
    // compared, and the later steps rely on each point occurring at most once.
    const auto ring = w.Outline();
    const size_t n = ring.size();
    if (n < 3) return "fewer than three points";
    if (w.list[n + 1] != w.list[1]) return "not closed";
    std::vector<int> seen(w.points.size(), 0);
    for (const int32_t p : ring)
        if (seen[p]++) return "point " + std::to_string(p) + " twice";
    // Starting j two edges on skips the neighbour that shares a point with edge i.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            // The first and the last edge meet at the ring's first point, so they are neighbours
            // too.
            if (i == 0 && j == n - 1) continue;
            if (ProperCross(w.points[ring[i]], w.points[ring[(i + 1) % n]], w.points[ring[j]],
                            w.points[ring[(j + 1) % n]]))
                return "edges " + std::to_string(i) + " and " + std::to_string(j) + " cross";
        }
    if (!(SignedArea2(w) > 0.0)) return "not counter-clockwise";
    for (int32_t k = 1; k <= w.Count(); ++k) {
        const stRndPoint& p = w.points[k];
        // Excluded points may lie anywhere, and the ring's own points need no test.
        if (p.flag1 != 0 || seen[k]) continue;
        bool inside = false, onEdge = false;
        for (size_t i = 0; i < n; ++i) {
            const stRndPoint& a = w.points[ring[i]];
            const stRndPoint& b = w.points[ring[(i + 1) % n]];
            // The edge test comes separately because the ray count below may put a point on the
            // boundary on either side. The box limits the infinite line to the edge itself.
            if (std::fabs(Cross(a, b, p)) < 1e-9 && std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) &&
                std::min(a.Y, b.Y) <= p.Y && p.Y <= std::max(a.Y, b.Y))
                onEdge = true;
            // Counts edges crossed by a ray going east from p; an odd number means inside.
            // Comparing with > on both ends counts a corner at the ray's height once, and it rules
            // out edges of constant X before the division by b.X - a.X.
            if ((a.X > p.X) != (b.X > p.X) && p.Y < a.Y + (p.X - a.X) * (b.Y - a.Y) / (b.X - a.X)) inside = !inside;
        }
        if (!inside && !onEdge) return "point " + std::to_string(k) + " outside";
    }
    // State must be 1 on the ring's points and on no others, excluded ones included.
    for (int32_t k = 1; k <= w.Count(); ++k)
        if ((w.points[k].state == 1) != (seen[k] == 1)) return "state byte of " + std::to_string(k);
    return "";
}

TEST(AutoOutline, TriangleClosesCounterClockwiseFromTheWesternmostPoint)
{
    Walk w;
    const int32_t north = w.Add(10, 5), west = w.Add(0, 0), east = w.Add(0, 10);
    stAutoOutlineReport report;
    ASSERT_EQ(w.Run(50.0, &report), AUTO_OUTLINE_DONE);
    EXPECT_EQ(report.end, AutoOutlineEnd::Closed);
    EXPECT_EQ(w.Outline(), (std::vector<int32_t>{west, east, north}));
    // Entry 4 is the closing repeat after three outline points.
    EXPECT_EQ(w.list[4], west);
    EXPECT_EQ(CheckRing(w), "");
}

TEST(AutoOutline, ClustersFartherApartThanTheDiameterAreBridged)
{
    // A lone point at the west and a small cluster 100 m east: the radius doubles
    // across the gap both ways and is back at its base around the cluster.
    Walk w;
    w.Add(0, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) w.Add(i, 100.0 + j);
    stAutoOutlineReport report;
    ASSERT_EQ(w.Run(1.5, &report), AUTO_OUTLINE_DONE);
    EXPECT_EQ(report.end, AutoOutlineEnd::Closed);
    EXPECT_DOUBLE_EQ(report.distance, 1.5);
    EXPECT_EQ(w.list[1], 1);
    EXPECT_EQ(CheckRing(w), "");
}

TEST(AutoOutline, FailuresNameTheirCauseAndLeaveNoPointMarked)
{
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> usable;
        int excluded;
        AutoOutlineEnd end;
    };
    const Case cases[] = {
        {"no usable point", {}, 3, AutoOutlineEnd::NoUsablePoint},
        {"a single point", {{{5, 5}}}, 2, AutoOutlineEnd::NoPointInReach},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w;
        for (const auto& p : c.usable) w.Add(p[0], p[1]);
        // With one usable point, these must not count as something to reach.
        for (int i = 0; i < c.excluded; ++i) w.Add(100.0 + i, 3.0 * i, 1);
        w.list[0] = 0;
        stAutoOutlineReport report;
        EXPECT_EQ(w.Run(1.0, &report), AUTO_OUTLINE_FAILED);
        EXPECT_EQ(report.end, c.end);
        // One entry is allowed: the start point may have been listed before the search failed.
        EXPECT_LE(w.list[0], 1);
        for (int32_t k = 1; k <= w.Count(); ++k)
            if (w.points[k].flag1 != 0) EXPECT_EQ(w.points[k].state, 0) << k;
    }
}

TEST(AutoOutline, ExcludedPointsNeverEnterTheOutline)
{
    Walk w;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) w.Add(i, j);
    // Lies 3 m south of the lattice, so a ring round every point would need it if it were usable.
    const int32_t outside = w.Add(-3, 2, 1);
    stAutoOutlineReport report;
    ASSERT_EQ(w.Run(2.0, &report), AUTO_OUTLINE_DONE);
    EXPECT_EQ(CheckRing(w), "");
    for (const int32_t p : w.Outline()) EXPECT_NE(p, outside);
    // A 5 x 5 lattice has 4 * 4 = 16 points on its sides; none may be skipped, even those in line
    // with their neighbours.
    EXPECT_EQ(w.list[0], 16);
}

TEST(AutoOutline, AnOpenOutlineIsContinuedOrItsCrossingEdgeReported)
{
    // A 4 x 4 lattice; point 1 + 4 X + Y lies at (X, Y).
    auto lattice = [] {
        Walk w;
        for (int i = 0; i <= 3; ++i)
            for (int j = 0; j <= 3; ++j) w.Add(i, j);
        return w;
    };
    {
        SCOPED_TRACE("along the south side, counter-clockwise");
        Walk w = lattice();
        // Points 1 and 2 are (0, 0) and (0, 1): one step east along the south side.
        w.list[0] = 2, w.list[1] = 1, w.list[2] = 2;
        stAutoOutlineReport report;
        ASSERT_EQ(w.Run(1.2, &report), AUTO_OUTLINE_DONE);
        EXPECT_EQ(report.end, AutoOutlineEnd::Closed);
        EXPECT_EQ(w.list[1], 1);
        EXPECT_EQ(w.list[2], 2);
        // All 4 * 3 = 12 points on the lattice's sides, the two given ones included.
        EXPECT_EQ(w.list[0], 12);
        EXPECT_EQ(CheckRing(w), "");
    }
    {
        SCOPED_TRACE("up the west side, clockwise: the walk turns back across it");
        Walk w = lattice();
        // Point 5 is (1, 0), one step north of point 1, which runs against the direction of the
        // walk.
        w.list[0] = 2, w.list[1] = 1, w.list[2] = 5;
        stAutoOutlineReport report;
        EXPECT_EQ(w.Run(1.2, &report), AUTO_OUTLINE_FAILED);
        EXPECT_EQ(report.end, AutoOutlineEnd::Crossing);
        ASSERT_GT(report.edgeFrom, 0);
        ASSERT_GT(report.edgeTo, 0);
        const auto kept = w.Outline();
        // The refused edge starts at the last point kept. Its far end stays out of the list,
        // unless it is the start, where the edge would have closed the ring.
        EXPECT_EQ(kept.back(), report.edgeFrom);
        EXPECT_EQ(std::count(kept.begin(), kept.end(), report.edgeTo) == 0 || report.edgeTo == kept.front(), true);
        // The marks must agree with the shortened list, so a point dropped from it may not keep
        // its state.
        for (int32_t k = 1; k <= w.Count(); ++k)
            EXPECT_EQ(w.points[k].state, std::count(kept.begin(), kept.end(), k) ? 1 : 0) << k;
    }
}

TEST(AutoOutline, AStopRequestKeepsThePartialOutline)
{
    Walk w;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    for (int i = 0; i < 2000; ++i) w.Add(u(rng), u(rng));
    int polls = 0;
    stAutoOutlineHooks hooks;
    // Answers true at the third poll only, so the walk has to obey the first true answer; a later
    // poll would say false again.
    hooks.stop = [&] { return ++polls == 3; };
    stAutoOutlineReport report;
    EXPECT_EQ(w.Run(5.0, &report, hooks), AUTO_OUTLINE_STOPPED);
    EXPECT_EQ(report.end, AutoOutlineEnd::Stopped);
    ASSERT_GE(w.list[0], 1);
    for (const int32_t p : w.Outline()) EXPECT_EQ(w.points[p].state, 1);
}

TEST(AutoOutline, AFullListEndsAtItsLimitWithoutWritingPastIt)
{
    Walk w;
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j <= 9; ++j) w.Add(i, j);
    // Eight entries cannot hold the 36 points on the sides of this lattice. The four values behind
    // them reveal any write past the limit.
    w.list.assign(8, 0);
    const std::vector<int32_t> guard(4, 77);
    w.list.insert(w.list.end(), guard.begin(), guard.end());
    stAutoOutlineReport report;
    // Called directly, since Run would enlarge the list and pass its full size, guard included.
    EXPECT_EQ(TraceAutoOutline(w.points.data(), w.Count(), w.list.data(), 8, nullptr, 1.2, {}, &report),
              AUTO_OUTLINE_DONE);
    EXPECT_EQ(report.end, AutoOutlineEnd::Limit);
    EXPECT_LT(w.list[0], 8);
    EXPECT_EQ(std::vector<int32_t>(w.list.begin() + 8, w.list.end()), guard);
}

// Several returns of one pulse, or one point in two merged files a hair apart:
// the outline takes one point of each place, the one the TIN keeps there (the
// lowest), and closes.
TEST(AutoOutline, PointsAtOnePlaceGiveOneOutlinePointTheLowest)
{
    for (const double apart : {0.0, 1e-9, 1e-6, 2e-5}) {
        SCOPED_TRACE(apart);
        Walk w;
        std::vector<std::array<int32_t, 2>> places;   // the point kept, its twin
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                const int32_t first = w.Add(i, j);
                // Only the 16 places on the lattice's sides get a twin.
                if (i != 0 && j != 0 && i != 4 && j != 4) continue;
                const int32_t twin = w.Add(i + apart, j - apart);
                const bool twinLower = (i + j) % 2 == 0;
                // Raises the point that should lose; the other keeps Z = 0. At (0, 0) the sum is
                // even, so the first is raised and the twin kept; at (0, 1) it is the reverse.
                // Alternating keeps the result from resting on which was added first.
                w.points[static_cast<size_t>(twinLower ? first : twin)].Z = 3.0;
                places.push_back(twinLower ? std::array<int32_t, 2>{twin, first} : std::array<int32_t, 2>{first, twin});
            }
        stAutoOutlineReport report;
        ASSERT_EQ(w.Run(1.5, &report), AUTO_OUTLINE_DONE);
        ASSERT_EQ(report.end, AutoOutlineEnd::Closed);
        const std::vector<int32_t> ring = w.Outline();
        EXPECT_EQ(ring.size(), places.size());
        for (const auto& [kept, twin] : places) {
            EXPECT_EQ(std::count(ring.begin(), ring.end(), kept), 1) << kept;
            EXPECT_EQ(std::count(ring.begin(), ring.end(), twin), 0) << twin;
        }
    }
}

TEST(AutoOutline, RandomAndSurveyLikeSetsGiveASimpleRingAroundEveryPoint)
{
    struct Case {
        const char* name;
        std::vector<Site> sites;
        double distance;
    };
    // A distance of 0.0 is valid input: those sets must close as well.
    const Case cases[] = {
        {"uniform", UniformSites(3000, 0.0, 500.0, 3), 0.0},
        {"uniform, short reach", UniformSites(3000, 0.0, 500.0, 4), 30.0},
        {"clusters", ClusteredSites(6, 400, 15.0, 0.0, 500.0, 5), 0.0},
        {"lattice", LatticeSites(40), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w;
        for (const Site& s : c.sites) w.Add(s.x, s.y);
        stAutoOutlineReport report;
        ASSERT_EQ(w.Run(c.distance, &report), AUTO_OUTLINE_DONE);
        ASSERT_EQ(report.end, AutoOutlineEnd::Closed);
        EXPECT_EQ(CheckRing(w), "");
    }
}

TEST(AutoOutline, EdgesCrossTable)
{
    struct Case {
        const char* name;
        std::array<double, 8> xy;
        bool cross;
    };
    // Each row is the two ends of one edge, then the two of the other, as X, Y pairs. Unlike
    // ProperCross above, a touch counts as a crossing, while an edge of no length crosses nothing.
    // In the last row the lines meet near (1.6, 1.6), past the first edge's end at (1, 1).
    const Case cases[] = {
        {"x", {0, 0, 2, 2, 0, 2, 2, 0}, true},
        {"apart", {0, 0, 1, 0, 0, 1, 1, 1}, false},
        {"touching at an end", {0, 0, 2, 0, 1, 0, 1, 5}, true},
        {"collinear along X", {0, 0, 2, 0, 3, 0, 5, 0}, false},
        {"axis-parallel cross", {0, 1, 2, 1, 1, 0, 1, 2}, true},
        {"degenerate edge", {1, 1, 1, 1, 0, 0, 2, 2}, false},
        {"beyond the segment", {0, 0, 1, 1, 3, 0, 0, 3.5}, false},
    };
    for (const Case& c : cases) {
        const auto& v = c.xy;
        EXPECT_EQ(AutoOutlineEdgesCross(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), c.cross) << c.name;
    }
}

} // namespace
