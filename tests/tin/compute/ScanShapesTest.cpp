// Scan-shaped clouds: vertical faces and trees (many points within a millimetre
// in plan, heights spread over metres) and two overlapping flight strips (points
// a hair to a millimetre apart, heights centimetres apart), near the origin and
// at survey coordinates. The TIN holds no flat or turned triangle, its triangles
// cover the outline once, its heights lie between the ground and the top of the
// cloud, and contours of different levels never cross.

#include "app/EditState.h"
#include "app/StartValues.h"
#include "contour/ContourTrace.h"
#include "tests/tin/CoincidentScans.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"
#include "tin/TinFront.h"
#include "tin/TinHeight.h"
#include "tin/TinReports.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double SIDE = 20;   // the outline: the square 0..SIDE
constexpr double TOP = 8;     // no point stands higher above the ground

struct Cloud {
    std::vector<Site> sites;
    std::vector<double> rise;   // above the ground, per site
};

// Ground points about 0.5 m apart; a wall along X = 10 (20 points within
// `spot` of each of its places, up to 3 m high); a tree at (5, 15) (300 points
// within `spot`, up to TOP); and a second strip over X < 8: each ground point
// again, `apart` away and 5 to 20 cm higher.
Cloud ScanCloud(double spot, double apart, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    Cloud c;
    auto add = [&](double x, double y, double rise) {
        c.sites.push_back({x, y});
        c.rise.push_back(rise);
    };
    std::vector<Site> ground;
    for (double x = 0.25; x < SIDE; x += 0.5)
        for (double y = 0.25; y < SIDE; y += 0.5) ground.push_back({x + 0.2 * (u(rng) - 0.5), y + 0.2 * (u(rng) - 0.5)});
    for (const Site& g : ground) add(g.x, g.y, 0);
    for (double y = 3; y < 17; y += 0.2)
        for (int k = 0; k < 20; ++k) add(10 + spot * u(rng), y + spot * u(rng), 3 * u(rng));
    for (int k = 0; k < 300; ++k) add(5 + spot * u(rng), 15 + spot * u(rng), TOP * u(rng));
    for (const Site& g : ground)
        if (g.x < 8) {
            const double a = 6.283185307179586 * u(rng);
            add(g.x + apart * std::cos(a), g.y + apart * std::sin(a), 0.05 + 0.15 * u(rng));
        }
    return c;
}

struct Place {
    const char* name;
    double x0, y0;
};

// Plan area of the TIN's triangles, each counted once.
double TrianglesPlanArea()
{
    double plan = 0;
    for (const auto& t : TriangleSet()) {
        const stRndPoint &a = g_RndPoints[t[0]], &b = g_RndPoints[t[1]], &c = g_RndPoints[t[2]];
        plan += std::fabs(TriangleDoubleArea(a.X, a.Y, b.X, b.Y, c.X, c.Y)) / 2;
    }
    return plan;
}

// The first plan point (beside the wall, at the tree and across the area) where
// the linear search and the search grid find no height, disagree, or find one
// below the ground or above the top of the cloud; "" when none.
std::string HeightOutsideTheCloud(const Place& at)
{
    CTriMeshSearch grid;
    if (grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount) != 0) return "no search grid";
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> near(-2e-3, 2e-3);
    for (int i = 0; i < 3000; ++i) {
        const double along = i / 3000.0;
        const double lx = i % 3 == 0 ? 10 + near(rng) : i % 3 == 1 ? 5 + near(rng) : SIDE * along;
        const double ly = i % 3 == 0 ? 3 + 14 * along + near(rng) : i % 3 == 1 ? 15 + near(rng) : SIDE * std::fmod(i * 0.618, 1.0);
        double z = 0, node = 0;
        const bool found = TinFindTriangleZ(at.x0 + lx, at.y0 + ly, g_RndPoints, g_TriLines, g_TriLineCount, &z,
                                            nullptr) != 0 &&
                           grid.FindZ(at.x0 + lx, at.y0 + ly, &node) != 0;
        const double ground = Ground(lx, ly);
        if (!found || std::fabs(z - node) > 1e-6 || z < ground - 1e-6 || z > ground + TOP + 1e-6)
            return StringPrintf("at %.6f, %.6f: %.6f and %.6f, ground %.6f", lx, ly, z, node, ground);
    }
    return "";
}

// Traces levels 0.37 m apart over the cloud's heights: the first traced point
// outside the outline or the first two segments of different levels that
// cross; "" when none.
std::string ContoursOutsideOrCrossing(const Place& at)
{
    struct Segment {
        double x1, y1, x2, y2;
        int level;
    };
    if (AllocContourTraceBuffers() != 0) return "no memory";
    std::vector<Segment> segments;
    std::string found;
    int level = 0;
    for (double h = 6.0; h < 26.0 && found.empty(); h += 0.37, ++level) {
        if (TraceContourLevel(h) != 0) found = "no memory";
        for (int32_t k = 1; k <= g_TracePointCount && found.empty(); ++k) {
            const double lx = g_TraceX[k] - at.x0, ly = g_TraceY[k] - at.y0;
            if (lx < -1e-9 || lx > SIDE + 1e-9 || ly < -1e-9 || ly > SIDE + 1e-9)
                found = StringPrintf("level %.2f outside at %.6f, %.6f", h, lx, ly);
            if (k > 1 && g_TracePen[k] == CONTOUR_PEN_DRAW)
                segments.push_back({g_TraceX[k - 1] - at.x0, g_TraceY[k - 1] - at.y0, lx, ly, level});
        }
    }
    FreeContourTraceBuffers();
    if (!found.empty()) return found;
    // Segments by cells of 0.25 m; two segments cross when each one's ends lie
    // strictly on both sides of the other.
    constexpr int CELLS = static_cast<int>(SIDE * 4) + 1;
    std::vector<std::vector<size_t>> cells(CELLS * CELLS);
    auto cell = [](double v) { return std::clamp(static_cast<int>(v * 4), 0, CELLS - 1); };
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        for (int a = cell(std::min(s.x1, s.x2)); a <= cell(std::max(s.x1, s.x2)); ++a)
            for (int b = cell(std::min(s.y1, s.y2)); b <= cell(std::max(s.y1, s.y2)); ++b)
                cells[static_cast<size_t>(a * CELLS + b)].push_back(i);
    }
    auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
        const double d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        return (d > 0) - (d < 0);
    };
    for (const auto& in : cells)
        for (size_t i = 0; i < in.size(); ++i)
            for (size_t j = i + 1; j < in.size(); ++j) {
                const Segment &p = segments[in[i]], &q = segments[in[j]];
                if (p.level == q.level) continue;
                if (side(p.x1, p.y1, p.x2, p.y2, q.x1, q.y1) * side(p.x1, p.y1, p.x2, p.y2, q.x2, q.y2) < 0 &&
                    side(q.x1, q.y1, q.x2, q.y2, p.x1, p.y1) * side(q.x1, q.y1, q.x2, q.y2, p.x2, p.y2) < 0)
                    return StringPrintf("levels %d and %d cross near %.6f, %.6f", p.level, q.level, p.x1, p.y1);
            }
    return "";
}

class ScanShapesTest : public TinReportedTest {
protected:
    // The cloud at the place and its TIN by the front chosen.
    void MakeScanTin(const Place& at, const Cloud& c, bool searchFront)
    {
        ResetArrays();
        ResetTinState();
        std::vector<Site> ring = SquareOutline(SIDE), sites = c.sites;
        for (Site& s : ring) s = {at.x0 + s.x, at.y0 + s.y};
        for (Site& s : sites) s = {at.x0 + s.x, at.y0 + s.y};
        LoadDocument(ring, sites);
        const int32_t first = static_cast<int32_t>(ring.size()) + 1;
        for (int32_t k = 1; k <= g_RndCount; ++k)
            g_RndPoints[k].Z = Ground(g_RndPoints[k].X - at.x0, g_RndPoints[k].Y - at.y0) +
                               (k >= first ? c.rise[static_cast<size_t>(k - first)] : 0);
        PrepareOutline();
        const stTinFrontResult run = TriangulateOutline(g_RndPoints, g_RndCount, g_BndList, g_TriLines,
                                                        g_TriLineCapacity, 0.001, nullptr, searchFront);
        ASSERT_EQ(run.stop, TinStop::Complete);
        g_TriLineCount = run.lineCount;
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 0;
        g_TriValid = -1;
    }
};

// The points of a wall or a tree within a millimetre lie closer to the lines
// between them than the jitter moves them: a triangle the triangulation closed
// on the jittered coordinates can be turned over on the stored ones, lying over
// its neighbours (contours of two levels crossed there). Either front, with
// strips a hair or a millimetre apart.
TEST_F(ScanShapesTest, WallsTreesAndOverlappingStripsMakeOneLayerOfTriangles)
{
    const Place places[] = {{"near the origin", 3.0, 7.0}, {"at survey coordinates", 4000000.0, 500000.0}};
    g_TriEditMode = TRI_EDIT_QUIET;
    const SilentTinRuns silent;
    for (const Place& at : places)
        for (const double apart : {1e-7, 1e-3})
            for (const bool searchFront : {false, true}) {
                SCOPED_TRACE(StringPrintf("%s, strips %g m apart, %s front", at.name, apart,
                                          searchFront ? "search" : "mesh"));
                MakeScanTin(at, ScanCloud(1e-3, apart, 7), searchFront);
                if (HasFatalFailure()) return;
                EXPECT_EQ(FlatOrTurnedTriangle(), "");
                EXPECT_EQ(CheckTinLines(), "");
                EXPECT_NEAR(TrianglesPlanArea(), SIDE * SIDE, 1e-6);
                EXPECT_EQ(HeightOutsideTheCloud(at), "");
                EXPECT_EQ(ContoursOutsideOrCrossing(at), "");
            }
}

} // namespace
