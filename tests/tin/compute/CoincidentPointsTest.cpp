// Points at one X, Y (several returns of one laser pulse), points a hair apart
// and points in exact rows: the TIN takes one point of each X, Y, never holds a
// triangle without area, and its heights, contours and mesh nodes equal the
// plane the kept points were sampled from. Both fronts, and the outline points
// at one X, Y named before any TIN is made.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "contour/ContourTrace.h"
#include "tests/support/Utf8.h"
#include "tests/tin/CoincidentScans.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"
#include "tin/TinCoincident.h"
#include "tin/TinFront.h"
#include "tin/TinHeight.h"
#include "tin/TinPredicates.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Scan rows with a shot every 5 cm along X and rows 10 cm apart, coordinates in
// millimetres, 30 % of the pulses with two to four returns.
Scan ScanRows(double side, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> wobble(-8, 8);
    std::uniform_real_distribution<double> u(0, 1);
    Scan scan;
    for (double y = 0.5; y < side - 0.5; y += 0.1)
        for (double x = 0.5; x < side - 0.5; x += 0.05) {
            const double px = std::round(x * 1000 + wobble(rng)) / 1000, py = std::round(y * 1000 + wobble(rng)) / 1000;
            scan.sites.push_back({px, py});
            scan.extraReturns.push_back(u(rng) < 0.3 ? 1 + static_cast<int>(u(rng) * 3) : 0);
        }
    return scan;
}

// Every vertex of the TIN and the points that are no vertex.
std::vector<uint8_t> Vertices()
{
    std::vector<uint8_t> used(static_cast<size_t>(g_RndCount) + 1, 0);
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        for (const int32_t v : {g_TriLines[i].start, g_TriLines[i].end}) used[static_cast<size_t>(v)] = 1;
    return used;
}

// The heights of the TIN (linear search and the mesh nodes' search grid) at the
// vertices and at random plan points, and the contours, against the ground.
void ExpectTheGround(double side, unsigned seed)
{
    CTriMeshSearch grid;
    ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> at(0, side);
    int worst = 0;
    for (int i = 0; i < 400; ++i) {
        const double x = at(rng), y = at(rng);
        double z = -1e9, node = -1e9;
        ASSERT_NE(TinFindTriangleZ(x, y, g_RndPoints, g_TriLines, g_TriLineCount, &z, nullptr), 0) << x << ", " << y;
        ASSERT_NE(grid.FindZ(x, y, &node), 0) << x << ", " << y;
        if (std::fabs(z - Ground(x, y)) > 1e-9 || std::fabs(node - Ground(x, y)) > 1e-9) ++worst;
        EXPECT_NEAR(z, Ground(x, y), 1e-9) << x << ", " << y;
        EXPECT_NEAR(node, Ground(x, y), 1e-9) << x << ", " << y;
        if (worst > 5) return;
    }
    // Contours of a plane are straight: every traced point lies on its level.
    ASSERT_EQ(AllocContourTraceBuffers(), 0);
    for (const double h : {Ground(side / 2, side / 2), Ground(side / 3, side / 4) + 0.123}) {
        ASSERT_EQ(TraceContourLevel(h), 0);
        ASSERT_GT(g_TracePointCount, 1);
        for (int32_t k = 1; k <= g_TracePointCount; ++k)
            ASSERT_NEAR(Ground(g_TraceX[k], g_TraceY[k]), h, 1e-9) << "level " << h << ", point " << k;
    }
    FreeContourTraceBuffers();
}

struct ScanCase {
    const char* name;
    double side;
    std::function<Scan()> scan;
};

class CoincidentPointsTest : public TinReportedTest {};

TEST_F(CoincidentPointsTest, TinTakesOnePointOfEachXYAndEqualsTheGroundBesideThem)
{
    auto pairs = [](int apart) {
        return [apart] {
            Scan s = PlainSites(UniformSites(600, 1, 99, 41));
            // A site repeated `apart` numbers later: 64 apart they share a jitter.
            for (int i = 0; i + apart < 600; i += 9) s.sites[static_cast<size_t>(i + apart)] = s.sites[static_cast<size_t>(i)];
            return s;
        };
    };
    const ScanCase cases[] = {
        {"pairs sharing their jitter", 100, pairs(64)},
        {"pairs with other jitters", 100, pairs(1)},
        {"many returns at one X, Y",
         100,
         [] {
             Scan s = PlainSites(UniformSites(300, 1, 99, 42));
             s.extraReturns[17] = 40;
             s.extraReturns[18] = 3;
             return s;
         }},
        {"a crowded cell: 500 returns at one X, Y",
         100,
         [] {
             Scan s = PlainSites(UniformSites(300, 1, 99, 43));
             s.extraReturns[5] = 500;
             return s;
         }},
        {"scan rows with repeated returns", 6, [] { return ScanRows(6, 44); }},
    };
    g_TriEditMode = TRI_EDIT_QUIET;
    const SilentTinRuns silent;
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Scan scan = c.scan();
        const int extra = LoadScan(c.side, scan);
        PrepareOutline();
        std::vector<stRndPoint> before(g_RndPoints + 1, g_RndPoints + 1 + g_RndCount);
        for (const bool searchFront : {false, true}) {
            SCOPED_TRACE(searchFront ? "search front" : "mesh front");
            const stTinFrontResult run = TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines,
                                                            g_TriLineCapacity, 0.001, nullptr, searchFront);
            ASSERT_EQ(run.stop, TinStop::Complete);
            EXPECT_EQ(run.searchFront, searchFront);
            g_TriLineCount = run.lineCount;
            for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 0;
            EXPECT_GE(run.leftOut, extra);
            EXPECT_EQ(FlatOrTurnedTriangle(), "");
            EXPECT_EQ(CheckTinLines(), "");
            // One vertex at each X, Y, and that the lowest (the ground).
            const std::vector<uint8_t> used = Vertices();
            int32_t vertices = 0;
            for (int32_t k = 1; k <= g_RndCount; ++k) {
                if (!used[static_cast<size_t>(k)]) continue;
                ++vertices;
                ASSERT_EQ(g_RndPoints[k].Z, Ground(g_RndPoints[k].X, g_RndPoints[k].Y)) << "vertex " << k;
            }
            EXPECT_EQ(vertices, g_RndCount - run.leftOut);
            std::set<std::pair<double, double>> places;
            for (int32_t k = 1; k <= g_RndCount; ++k)
                if (used[static_cast<size_t>(k)]) places.insert({g_RndPoints[k].X, g_RndPoints[k].Y});
            EXPECT_EQ(static_cast<int32_t>(places.size()), vertices);
            ExpectTheGround(c.side, 45);
        }
        for (int32_t k = 1; k <= g_RndCount; ++k)
            ASSERT_EQ(std::memcmp(&g_RndPoints[k], &before[static_cast<size_t>(k - 1)], 3 * sizeof(double)), 0);
    }
}

// Points closer than the jitter, points in exact rows and on exact lines: no
// triangle without area, none turned over, and the heights of the plane.
TEST_F(CoincidentPointsTest, PointsAHairApartAndInExactRowsMakeNoFlatTriangle)
{
    auto nearPairs = [](double apart) {
        return [apart] {
            Scan s = PlainSites(UniformSites(400, 1, 99, 46));
            for (size_t i = 0; i + 1 < 400; i += 7) s.sites[i + 1] = {s.sites[i].x + apart, s.sites[i].y - apart / 2};
            return s;
        };
    };
    const ScanCase cases[] = {
        {"pairs 1e-6 apart", 100, nearPairs(1e-6)},
        {"pairs 1e-5 apart", 100, nearPairs(1e-5)},
        {"pairs 1 mm apart", 100, nearPairs(1e-3)},
        {"a lattice in exact rows", 31, [] { return PlainSites(LatticeSites(30)); }},
        {"points on one line across the area",
         100,
         [] {
             std::vector<Site> sites;
             for (int i = 1; i < 99; ++i) sites.push_back({static_cast<double>(i), 0.5 * i + 1});
             for (const Site& s : UniformSites(50, 1, 99, 47)) sites.push_back(s);
             return PlainSites(sites);
         }},
    };
    g_TriEditMode = TRI_EDIT_QUIET;
    const SilentTinRuns silent;
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadScan(c.side, c.scan());
        PrepareOutline();
        CalcTin();
        ASSERT_EQ(g_TriValid, -1);
        EXPECT_EQ(FlatOrTurnedTriangle(), "");
        EXPECT_EQ(CheckTinLines(), "");
        ExpectTheGround(c.side, 48);
    }
}

// Two surveys of one mark at survey coordinates, merged: the same height, X, Y a
// hair apart (a transformation's last digits). The TIN keeps the same point of
// each such place whatever order the file gives them in, with either front.
TEST_F(CoincidentPointsTest, PointsAHairApartAtOneHeightKeepTheSamePlaceInAnyOrder)
{
    constexpr double X0 = -34567.891, Y0 = 123456.789;
    std::vector<Site> sites;
    for (const Site& s : UniformSites(300, 1, 99, 51)) sites.push_back({X0 + s.x, Y0 + s.y});
    for (size_t i = 0; i + 1 < sites.size(); i += 7) sites[i + 1] = {sites[i].x + 2e-5, sites[i].y - 1e-9};
    std::vector<Site> ring = SquareOutline(100);
    for (Site& s : ring) s = {X0 + s.x, Y0 + s.y};
    const int32_t first = static_cast<int32_t>(ring.size()) + 1;
    auto keptPlaces = [&](const std::vector<Site>& order, bool searchFront) {
        LoadDocument(ring, order);
        // Heights to the centimetre: each pair shares its height.
        for (int32_t k = 1; k <= g_RndCount; ++k)
            g_RndPoints[k].Z = std::round(100 * Ground(g_RndPoints[k].X - X0, g_RndPoints[k].Y - Y0)) / 100;
        for (int32_t k = first; k < g_RndCount; ++k) {
            const stRndPoint &a = g_RndPoints[k], &b = g_RndPoints[k + 1];
            if (TinSamePlace(a, b)) g_RndPoints[k + 1].Z = a.Z;
        }
        PrepareOutline();
        const stTinFrontResult run = TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines,
                                                        g_TriLineCapacity, 0.001, nullptr, searchFront);
        EXPECT_EQ(run.stop, TinStop::Complete);
        g_TriLineCount = run.lineCount;
        const std::vector<uint8_t> used = Vertices();
        std::set<std::pair<double, double>> places;
        for (int32_t k = 1; k <= g_RndCount; ++k)
            if (used[static_cast<size_t>(k)]) places.insert({g_RndPoints[k].X, g_RndPoints[k].Y});
        return places;
    };
    std::vector<Site> reversed(sites.rbegin(), sites.rend());
    for (const bool searchFront : {false, true}) {
        SCOPED_TRACE(searchFront ? "search front" : "mesh front");
        const auto asRead = keptPlaces(sites, searchFront);
        EXPECT_EQ(asRead.size(), sites.size() - 43 + ring.size());
        const auto inReverse = keptPlaces(reversed, searchFront);
        EXPECT_TRUE(asRead == inReverse) << "places kept in one order only: "
                                         << [&] {
                                                std::vector<std::pair<double, double>> d;
                                                std::set_difference(asRead.begin(), asRead.end(), inReverse.begin(),
                                                                    inReverse.end(), std::back_inserter(d));
                                                return d.size();
                                            }();
    }
}

// ---- Outline points at one X, Y ------------------------------------------------------

// Outline points at one X, Y, or a hair apart along the outline (a line the
// jitter can lay flat): named, and no TIN. Farther apart they make a TIN.
TEST_F(CoincidentPointsTest, TwoOutlinePointsAtOneXYAreNamed)
{
    struct Case {
        const char* name;
        std::vector<Site> ring;
        int32_t a, b;   // the points named; 0: a TIN is made
    };
    const Case cases[] = {
        {"one X, Y", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 10}}, 2, 5},
        {"1e-9 m apart on a side", {{0, 0}, {5, 0}, {5 + 1e-9, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, 3},
        {"1e-6 m apart on a side", {{0, 0}, {5, 0}, {5 + 1e-6, 1e-6}, {10, 0}, {10, 10}, {0, 10}}, 2, 3},
        {"0.1 mm apart on a side", {{0, 0}, {5, 0}, {5 + 1e-4, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadDocument(c.ring, UniformSites(30, 1, 9, 50));
        PrepareOutline();
        reports.ClearMessageBoxes();
        g_PickPointA = g_PickPointB = 0;
        CalcTin();
        if (c.a == 0) {
            EXPECT_EQ(g_TriValid, -1);
            EXPECT_EQ(FlatOrTurnedTriangle(), "");
            continue;
        }
        EXPECT_EQ(g_TriValid, 0);
        EXPECT_EQ(g_TriLineCount, 0);
        const std::string text = U8(u8"外周の点 ") + std::to_string(c.a) + U8(u8" と点 ") + std::to_string(c.b) +
                                 U8(u8" が同じ X, Y にあります。\n外周がその位置で重なるため、三角網を作成できません。\n"
                                    u8"どちらかの点を外周から外してください。");
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{text});
        EXPECT_EQ(g_PickPointA, c.a);
        EXPECT_EQ(g_PickPointB, c.b);
    }
}

} // namespace

namespace {

// ---- Points a hair from an outline line ------------------------------------------------

// Points on a slanted outline line (in binary some fall a hair inside) and a row
// a few micrometres inside it: the TIN holds triangles the jitter laid flat or
// over there. The search grid's height at each point is the point's own, as the
// linear search's is, not a height from such a triangle's plane.
TEST_F(CoincidentPointsTest, HeightsAtPointsAHairFromAnOutlineLineAreTheirOwn)
{
    const std::vector<Site> ring = {{0, 0}, {100, 3}, {97, 100}, {-2, 96}};
    const double n = std::hypot(3.0, 100.0);
    struct Case {
        const char* name;
        double inside;   // metres from the line
    };
    const Case cases[] = {{"on the line", 0.0}, {"5 micrometres inside", 5e-6}, {"20 micrometres inside", 2e-5}};
    g_TriEditMode = TRI_EDIT_QUIET;
    const SilentTinRuns silent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Site> sites = UniformSites(300, 5, 90, 7);
        for (int i = 1; i < 60; ++i)
            sites.push_back({100 * i / 60.0 - 3 / n * c.inside, 3 * i / 60.0 + 100 / n * c.inside});
        LoadDocument(ring, sites);
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = Ground(g_RndPoints[k].X, g_RndPoints[k].Y);
        PrepareOutline();
        for (const bool searchFront : {false, true}) {
            SCOPED_TRACE(searchFront ? "search front" : "mesh front");
            const stTinFrontResult run = TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines,
                                                            g_TriLineCapacity, 0.001, nullptr, searchFront);
            ASSERT_EQ(run.stop, TinStop::Complete);
            g_TriLineCount = run.lineCount;
            CTriMeshSearch grid;
            ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
            for (int32_t k = 1; k <= g_RndCount; ++k) {
                if (g_RndPoints[k].flag2 == 1) continue;   // outside (on the line exactly)
                const stRndPoint& p = g_RndPoints[k];
                double z = -1e9, linear = -1e9;
                ASSERT_NE(grid.FindZ(p.X, p.Y, &z), 0) << "point " << k;
                ASSERT_NE(TinFindTriangleZ(p.X, p.Y, g_RndPoints, g_TriLines, g_TriLineCount, &linear, nullptr), 0);
                EXPECT_NEAR(z, p.Z, 0.001) << "point " << k;
                EXPECT_NEAR(linear, p.Z, 0.001) << "point " << k;
            }
            for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = g_RndPoints[k].flag2 == 1 ? 1 : 0;
        }
    }
}

} // namespace

namespace {

// Thousands of returns a hair apart (a scanner standing on one spot), none at
// exactly one X, Y: one place, its lowest point kept, and the pairs that settle
// it fewer than its points (each with each would be millions, gigabytes at
// tens of thousands).
TEST(SamePlacePairs, ACrowdOfPointsAHairApartIsOnePlaceOfFewPairs)
{
    constexpr int32_t N = 3000;
    std::vector<stRndPoint> pts(N + 2);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> within(0, 0.8 * TIN_SAME_PLACE);
    for (int32_t k = 1; k <= N; ++k) {
        ClearRndPoint(&pts[static_cast<size_t>(k)]);
        pts[static_cast<size_t>(k)].X = -35123.456 + within(rng);
        pts[static_cast<size_t>(k)].Y = 12345.678 + within(rng);
        pts[static_cast<size_t>(k)].Z = 50.0 + (k * 7919 % N) * 0.001;   // heights in a shuffled order
    }
    std::vector<int32_t> among(N);
    for (int32_t k = 1; k <= N; ++k) among[static_cast<size_t>(k - 1)] = k;
    TinPointPairs pairs;
    FindSamePlacePairs(pts.data(), &among, &pairs);
    EXPECT_LT(pairs.size(), static_cast<size_t>(N));
    stTinCoincidence about;
    const std::vector<int32_t> left =
        FindCoincidentPoints(pts.data(), N, std::vector<uint8_t>(N + 1, 0), -1e9, 1e9, -1e9, 1e9, 0.01, &about);
    ASSERT_EQ(left.size(), static_cast<size_t>(N - 1));
    int32_t lowest = 1;
    for (int32_t k = 2; k <= N; ++k)
        if (pts[static_cast<size_t>(k)].Z < pts[static_cast<size_t>(lowest)].Z) lowest = k;
    EXPECT_EQ(about.keptAt, lowest);
    EXPECT_FALSE(std::binary_search(left.begin(), left.end(), lowest));
}

} // namespace
