// Scan rows at survey coordinates with pairs of points just farther apart than
// the TIN takes as one place.

#include "tests/tin/CoincidentScans.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/TinCoincident.h"
#include "tin/TinFront.h"
#include "tin/TinHeight.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RowCloud {
    double x0, y0;                 // the south-west corner of the outline
    double side;                   // of the square outline
    std::vector<Site> sites;       // relative to x0, y0
    std::vector<double> rise;      // above the ground, per site (none: all on it)
};

// Rows of points 0.1 m apart slanted across a square, some of them with a
// second point just past the same-place distance along the row.
RowCloud ScanRows(unsigned seed)
{
    std::mt19937 rng(seed), tops(seed + 1);   // the heights draw apart: the places stay the seed's
    std::uniform_real_distribution<double> u(0, 1);
    RowCloud c;
    c.x0 = 600000 + std::floor(u(rng) * 1000000) / 1000;
    c.y0 = 5000000 + std::floor(u(rng) * 1000000) / 1000;
    const int rows = 1 + static_cast<int>(u(rng) * 4);
    const int perRow = 3 + static_cast<int>(u(rng) * 20);
    const double step = u(rng) < 0.5 ? 0.1 : 0.02 + 0.2 * u(rng);
    const double gap = u(rng) < 0.3 ? 0.1 : 0.02 + 0.3 * u(rng);
    const int kind = static_cast<int>(u(rng) * 4);
    const double angle = kind == 0 ? 0 : kind == 1 ? 1.5707963267948966 : kind == 2 ? std::atan2(3, 4)
                                                                                      : 6.283185307179586 * u(rng);
    const double ca = std::cos(angle), sa = std::sin(angle);
    const int pairKind = static_cast<int>(u(rng) * 3);   // along the row, across it, any way
    const double pairShare = 0.1 + 0.6 * u(rng);
    c.side = perRow * step + rows * gap + 1;
    const double cx = c.side / 2, cy = c.side / 2;
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < perRow; ++i) {
            const double along = (i - perRow / 2.0) * step, across = (r - rows / 2.0) * gap;
            const Site s{cx + along * ca - across * sa, cy + along * sa + across * ca};
            c.sites.push_back(s);
            c.rise.push_back(0.0);
            if (u(rng) < pairShare) {
                const double a = pairKind == 0 ? angle : pairKind == 1 ? angle + 1.5707963267948966
                                                                       : 6.283185307179586 * u(rng);
                const double da = std::cos(a), db = std::sin(a);
                const double reach = TIN_SAME_PLACE * (1.002 + 0.02 * u(rng)) / std::max(std::fabs(da), std::fabs(db));
                c.sites.push_back({s.x + reach * da, s.y + reach * db});
                c.rise.push_back(2.0 + u(tops));   // a wall-top return over the ground one
            }
        }
    return c;
}

class ScanPairsTest : public TinArraysTest {
protected:
    stTinFrontResult MakeRowsTin(const RowCloud& c, bool searchFront)
    {
        ResetArrays();
        ResetTinState();
        std::vector<Site> ring = SquareOutline(c.side), sites = c.sites;
        for (Site& s : ring) s = {c.x0 + s.x, c.y0 + s.y};
        for (Site& s : sites) s = {c.x0 + s.x, c.y0 + s.y};
        LoadDocument(ring, sites);
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = 20 + 0.01 * (k % 13);
        for (size_t i = 0; i < c.rise.size(); ++i) g_RndPoints[static_cast<int32_t>(i) + 5].Z += c.rise[i];
        PrepareOutline();
        // Points outside the outline are left out of the TIN as well.
        for (int32_t k = 1; k <= g_RndCount; ++k)
            if (g_RndPoints[k].flag2 != 0) g_RndPoints[k].flag1 = 1;
        const stTinFrontResult run = TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines,
                                                        g_TriLineCapacity, 0.001, nullptr, searchFront);
        g_TriLineCount = run.lineCount;
        // The run's closed marks off, the outside marks kept: the TIN's vertices.
        for (int32_t k = 1; k <= g_RndCount; ++k)
            if (g_RndPoints[k].flag2 == 2) g_RndPoints[k].flag2 = 0;
        return run;
    }
};

struct RowCase {
    const char* name;
    RowCloud cloud;
    int before;                  // points outside the outline before the row's
    std::vector<Site> row;
};

// Scan rows along Y (east) at survey coordinates: points 0.1 m apart, each with
// a second return just past the same-place distance. The points before them in
// the file lie outside the outline, left out: they keep the row's points at the
// numbers whose jitter closes a thin triangle of three of them turned over on
// the stored coordinates, and its middle corner lies beyond the row too,
// outside the triangle beyond its longest side: one flip would turn that
// triangle over.
TEST_F(ScanPairsTest, PairsJustApartInARowLeaveNoTurnedTriangle)
{
    const RowCase cases[] = {
        {"pairs 5.03e-5 m east and 5.05e-5 m west",
         {600926.27000000002, 5000110.3590000002, 3.7489861921180494, {}},
         54,
         {{1.8744930960590247, 1.9744930960590248},
          {1.8744930427679094, 1.9745433810512267},
          {1.8744930960590247, 2.0744930960590247},
          {1.8745197608728754, 2.0744426351869039}}},
        {"pairs 5.03e-5 m west and 5.1e-5 m east",
         {600807.50300000003, 5000999.3880000003, 3.5064977196826406, {}},
         4,
         {{1.9064977196826405, 0.95324885984132024},
          {1.9064969865280887, 0.95319857265466212},
          {1.9064977196826405, 1.0532488598413203},
          {1.9065045256311708, 1.0532998060924887}}},
    };
    const SilentTinRuns silent;
    for (const RowCase& row : cases) {
        RowCloud c = row.cloud;
        for (int i = 0; i < row.before; ++i) c.sites.push_back({-1.0 - 0.01 * i, -1.0});
        c.sites.insert(c.sites.end(), row.row.begin(), row.row.end());
        for (const bool searchFront : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << (searchFront ? "search front" : "mesh front"));
            const stTinFrontResult run = MakeRowsTin(c, searchFront);
            ASSERT_EQ(run.stop, TinStop::Complete);
            EXPECT_EQ(run.flatLeft, 0) << run.flatLeftCorners[0] << " " << run.flatLeftCorners[1] << " "
                                       << run.flatLeftCorners[2];
            EXPECT_EQ(FlatOrTurnedTriangle(), "");
            EXPECT_EQ(CheckTinLines(), "");
            EXPECT_EQ(HeightMissAtPoints(1e-9), "");
        }
    }
}

// The heights of the corners of line i's triangles: their least and greatest.
std::pair<double, double> CornerHeights(int32_t i)
{
    const stTriLine& l = g_TriLines[i];
    double lo = 1e300, hi = -1e300;
    for (const int32_t k : {l.start, l.end, l.left, l.right})
        if (k > 0) lo = std::min(lo, g_RndPoints[k].Z), hi = std::max(hi, g_RndPoints[k].Z);
    return {lo, hi};
}

// Rows whose pairs are a ground and a wall-top return 2 to 3 m above it (the
// clouds the search found turned triangles in): at plan points around each
// pair the search grid and the linear search give heights between the corners
// of the triangles they take them from, never a spike above the wall.
TEST_F(ScanPairsTest, NearVerticalTrianglesGiveHeightsBetweenTheirCorners)
{
    const SilentTinRuns silent;
    for (const unsigned seed : {9710u, 28323u, 36627u, 70506u})
        for (const bool searchFront : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (searchFront ? ", search front" : ", mesh front"));
            const RowCloud c = ScanRows(seed);
            ASSERT_EQ(MakeRowsTin(c, searchFront).stop, TinStop::Complete);
            CTriMeshSearch grid;
            ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> near(-3e-4, 3e-4);
            std::string spike;
            for (int32_t k = 5; k <= g_RndCount && spike.empty(); ++k)
                for (int i = 0; i < 40 && spike.empty(); ++i) {
                    const double x = g_RndPoints[k].X + near(rng), y = g_RndPoints[k].Y + near(rng);
                    double z = 0;
                    for (const bool linear : {false, true}) {
                        const int32_t line = linear ? TinFindTriangleZ(x, y, g_RndPoints, g_TriLines, g_TriLineCount,
                                                                       &z, nullptr)
                                                    : grid.FindZ(x, y, &z);
                        if (!line) continue;
                        const auto [lo, hi] = CornerHeights(line);
                        if (z < lo - 1e-6 || z > hi + 1e-6)
                            spike = StringPrintf("%s at point %d%+.6g%+.6g: %.6f, corners %.6f to %.6f",
                                                 linear ? "linear" : "grid", k, x - g_RndPoints[k].X,
                                                 y - g_RndPoints[k].Y, z, lo, hi);
                    }
                }
            EXPECT_EQ(spike, "");
        }
}

bool LeavesFlatOrTurned(const stTinFrontResult& run)
{
    return run.stop == TinStop::Complete && (run.flatLeft || !FlatOrTurnedTriangle().empty());
}

// Not a test: the search that found the rows above. Run with
// --gtest_also_run_disabled_tests over the clouds of seeds SCAN_FROM (1 unless
// set) to SCAN_SEEDS (20000 unless set); the first cloud either front leaves a
// flat or turned triangle in is cut down to the points it needs (a point taken
// out goes outside the outline, so that the points after it keep their numbers
// and their jitter) and printed, with its lines when SCAN_LINES is set.
TEST_F(ScanPairsTest, DISABLED_SearchRowsForTurnedTriangles)
{
    auto setting = [](const char* name, unsigned otherwise) {
        const char* value = std::getenv(name);
        return value ? static_cast<unsigned>(std::atoi(value)) : otherwise;
    };
    const unsigned from = setting("SCAN_FROM", 1), count = setting("SCAN_SEEDS", 20000);
    const SilentTinRuns silent;
    for (unsigned seed = from; seed <= count; ++seed)
        for (const bool searchFront : {false, true}) {
            RowCloud c = ScanRows(seed);
            if (!LeavesFlatOrTurned(MakeRowsTin(c, searchFront))) continue;
            for (bool removed = true; removed;) {
                removed = false;
                for (size_t i = 0; i < c.sites.size(); ++i) {
                    if (c.sites[i].x < 0) continue;
                    RowCloud less = c;
                    less.sites[i] = {-1.0 - 0.01 * static_cast<double>(i), -1.0};
                    if (LeavesFlatOrTurned(MakeRowsTin(less, searchFront))) c = less, removed = true;
                }
            }
            const stTinFrontResult run = MakeRowsTin(c, searchFront);
            std::printf("seed %u, %s front: origin %.17g, %.17g, side %.17g; %d left (%d %d %d); %s; %s\n", seed,
                        searchFront ? "search" : "mesh", c.x0, c.y0, c.side, run.flatLeft, run.flatLeftCorners[0],
                        run.flatLeftCorners[1], run.flatLeftCorners[2], FlatOrTurnedTriangle().c_str(),
                        CheckTinLines().c_str());
            for (size_t i = 0; i < c.sites.size(); ++i)
                if (c.sites[i].x >= 0) std::printf("point %zu: {%.17g, %.17g}\n", i + 5, c.sites[i].x, c.sites[i].y);
            if (std::getenv("SCAN_LINES"))
                for (int32_t i = 1; i <= g_TriLineCount; ++i) {
                    const stTriLine& l = g_TriLines[i];
                    std::printf("line %d: %d -> %d left %d right %d\n", i, l.start, l.end, l.left, l.right);
                }
            return;
        }
}

} // namespace
