// Merging a point file along an outline, the parts without windows: the polygon
// index against the plain test and against an outside geometry library, and
// the line count estimated from a file's returns.

#include "exchange/RndMerge.h"

#include "app/PlaneGeometry.h"
#include "app/PolygonIndex.h"
#include "tests/exchange/RndFileLines.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// A star-shaped ring of n points around (cx, cy), closed.
void StarRing(int n, double cx, double cy, std::vector<double>* xs, std::vector<double>* ys)
{
    xs->clear();
    ys->clear();
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        const double r = (k % 2 ? 40.0 : 100.0) + 7.0 * std::sin(5.0 * a);
        xs->push_back(cx + r * std::cos(a));
        ys->push_back(cy + r * std::sin(a));
    }
    xs->push_back(xs->front());
    ys->push_back(ys->front());
}

} // namespace

// ---- The polygon index --------------------------------------------------------------------

TEST(PolygonIndexTest, GivesThePlainTestsAnswersEverywhere)
{
    std::vector<double> xs, ys;
    StarRing(200, 0, 0, &xs, &ys);
    CPolygonIndex index;
    ASSERT_TRUE(index.Build(xs.data(), ys.data(), static_cast<int>(xs.size())));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-120, 120);
    std::vector<std::pair<double, double>> probes;
    for (int i = 0; i < 20000; ++i) probes.emplace_back(u(rng), u(rng));
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        probes.emplace_back(xs[k], ys[k]);                                   // on a vertex
        probes.emplace_back((xs[k] + xs[k + 1]) / 2, (ys[k] + ys[k + 1]) / 2);   // on an edge
        probes.emplace_back(xs[k], ys[k] + 0.5);                             // on a vertex's line
    }
    // A ring with vertical edges (constant X) and a probe on one of them.
    const double sx[] = {0, 0, 10, 10, 0}, sy[] = {0, 10, 10, 0, 0};
    CPolygonIndex square;
    ASSERT_TRUE(square.Build(sx, sy, 5));
    for (const auto& [x, y] : probes)
        ASSERT_EQ(index.Test(x, y), TestPointInPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), x, y, 1))
            << x << ", " << y;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 5}, {5, 0}, {5, 5}, {10.0000001, 5}, {11, 5}})
        EXPECT_EQ(square.Test(x, y), TestPointInPolygon(sx, sy, 5, x, y, 1)) << x << ", " << y;
    CPolygonIndex tooSmall;
    EXPECT_FALSE(tooSmall.Build(sx, sy, 3));
    EXPECT_TRUE(tooSmall.Outside(5, 5));
}

TEST(PolygonIndexTest, AgreesWithAGeometryLibrarysCovers)
{
    if (std::system("/usr/bin/python3 -c 'import shapely' >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "python3-shapely is needed (scripts/setup-deps.sh)";
    TestTempDir dir;
    std::vector<double> xs, ys;
    StarRing(60, 500, 300, &xs, &ys);
    CPolygonIndex index;
    ASSERT_TRUE(index.Build(xs.data(), ys.data(), static_cast<int>(xs.size())));
    std::ostringstream ring, probes;
    ring.precision(17);
    probes.precision(17);
    for (size_t k = 0; k < xs.size(); ++k) ring << xs[k] << ' ' << ys[k] << '\n';
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-110, 110);
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 3000; ++i) pts.emplace_back(500 + u(rng), 300 + u(rng));
    for (size_t k = 0; k + 1 < xs.size(); ++k) pts.emplace_back(xs[k], ys[k]);   // on the boundary
    for (const auto& [x, y] : pts) probes << x << ' ' << y << '\n';
    ASSERT_TRUE(WriteFileBytes(dir.File("ring.txt"), ring.str()));
    ASSERT_TRUE(WriteFileBytes(dir.File("probes.txt"), probes.str()));
    ASSERT_TRUE(WriteFileBytes(dir.File("covers.py"), R"(import sys
from shapely.geometry import Polygon, Point
ring = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
poly = Polygon(ring)
with open(sys.argv[3], 'w') as out:
    for l in open(sys.argv[2]):
        if l.strip():
            x, y = map(float, l.split())
            out.write('1\n' if poly.covers(Point(x, y)) else '0\n')
)"));
    const std::string cmd = "/usr/bin/python3 " + dir.File("covers.py") + " " + dir.File("ring.txt") + " " +
                            dir.File("probes.txt") + " " + dir.File("answers.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::istringstream answers(ReadFileBytes(dir.File("answers.txt")));
    size_t k = 0;
    int covered;
    while (answers >> covered) {
        ASSERT_LT(k, pts.size());
        const auto [x, y] = pts[k++];
        EXPECT_EQ(!index.Outside(x, y), covered == 1) << x << ", " << y;
    }
    EXPECT_EQ(k, pts.size());
}

// ---- The line estimate ---------------------------------------------------------------------

TEST(RndMergeEstimateTest, CountsLinesFromTheirReturns)
{
    TestTempDir dir;
    std::string text;
    for (int k = 0; k < 1000; ++k) text += RndLine("P", k, k, k);
    ASSERT_TRUE(WriteFileBytes(dir.File("a.RND"), text));
    EXPECT_EQ(EstimateLineCount(dir.File("a.RND").c_str()), 1000 * 63 / 64);
    EXPECT_EQ(EstimateLineCount(dir.File("none.RND").c_str()), 0);
}
