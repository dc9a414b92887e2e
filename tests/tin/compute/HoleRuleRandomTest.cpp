// The search grid's hole rule over many random rings on random TINs: no triangle
// whose centroid lies inside a ring marked by either kind of hole answers a
// height, and one outside that answers gives its own. Around a ring of the area
// and volume kind every triangle outside answers; around one of the contour kind
// a triangle outside whose owning line is a ring edge may read as hole, as the
// marks cannot tell it from a triangle inside at a sharp corner of the other kind. The rings follow TIN
// edges as the hole tools pick them: single triangles, thin wedges, stars with
// sharp corners and ragged blobs, with and without points inside.

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "platform/base/CString.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/TinTestData.h"
#include "tin/TinHoles.h"
#include "tin/TriMeshSearch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

class HoleRuleRandomTest : public TinArraysTest {};

struct Polygon {
    std::vector<double> xs, ys;   // closed: the first point again at the end
    bool Contains(double x, double y) const
    {
        return TestPointInPolygon(xs.data(), ys.data(), static_cast<int>(xs.size()), x, y, 0) == POLY_INSIDE;
    }
};

// A star round (cx, cy): arms points alternating between the outer and the inner
// radius, each a little off at random.
Polygon Star(std::mt19937& rng, double cx, double cy, int arms, double outer, double inner)
{
    std::uniform_real_distribution<double> jitter(0.8, 1.2);
    Polygon p;
    const double turn = std::uniform_real_distribution<double>(0, 6.283185307179586)(rng);
    for (int k = 0; k < 2 * arms; ++k) {
        const double a = turn + k * 3.141592653589793 / arms;
        const double r = (k % 2 ? inner : outer) * jitter(rng);
        p.xs.push_back(cx + r * std::cos(a));
        p.ys.push_back(cy + r * std::sin(a));
    }
    p.xs.push_back(p.xs.front());
    p.ys.push_back(p.ys.front());
    return p;
}

// A thin wedge from (cx, cy): the apex angle in degrees.
Polygon Wedge(std::mt19937& rng, double cx, double cy, double length, double degrees)
{
    const double a = std::uniform_real_distribution<double>(0, 6.283185307179586)(rng);
    const double h = degrees * 3.141592653589793 / 360;
    Polygon p;
    p.xs = {cx, cx + length * std::cos(a - h), cx + length * std::cos(a + h), cx};
    p.ys = {cy, cy + length * std::sin(a - h), cy + length * std::sin(a + h), cy};
    return p;
}

// Every line's marks taken away.
void ReleaseAllMarks()
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i)
        for (int32_t* v : {&g_TriLines[i].start, &g_TriLines[i].end, &g_TriLines[i].left, &g_TriLines[i].right})
            if (*v != TRI_NO_SIDE && *v < 0) *v = -*v;
}

} // namespace

TEST_F(HoleRuleRandomTest, NoTriangleInsideARandomRingAnswersAHeight)
{
    const char* const kindNames[] = {"contour kind", "area and volume kind"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
            std::mt19937 rng(seed * 7919u);
            const int count = 150 + static_cast<int>(rng() % 350);
            {
                const SilentTinRuns silent;
                ASSERT_TRUE(MakeDocumentTin(SquareOutline(100), UniformSites(count, 0.5, 99.5, seed)));
            }
            for (int32_t k = 1; k <= g_RndCount; ++k)   // a sloping, bent surface
                g_RndPoints[k].Z =
                    20.0 + 0.3 * g_RndPoints[k].X - 0.1 * g_RndPoints[k].Y + 0.01 * g_RndPoints[k].X * g_RndPoints[k].Y;
            const auto triangles = TriangleSet();
            const std::vector<std::array<int32_t, 3>> list(triangles.begin(), triangles.end());
            std::uniform_real_distribution<double> u(0, 1);
            for (int trial = 0; trial < 120; ++trial) {
                std::vector<int32_t> ring;
                std::string shape;
                const double cx = 10 + 80 * u(rng), cy = 10 + 80 * u(rng);
                switch (trial % 5) {
                case 0: {   // one triangle, or two or three side by side
                    const auto& t = list[rng() % list.size()];
                    const stRndPoint &a = g_RndPoints[t[0]], &b = g_RndPoints[t[1]], &c = g_RndPoints[t[2]];
                    const double gx = (a.X + b.X + c.X) / 3, gy = (a.Y + b.Y + c.Y) / 3;
                    const double reach = (trial / 5) % 2 ? 3.0 * u(rng) : 1e-9;
                    ring = RegionRing([&](double x, double y) { return std::hypot(x - gx, y - gy) <= reach; });
                    shape = "triangles near a centroid";
                    break;
                }
                case 1: {
                    const Polygon p = Wedge(rng, cx, cy, 5 + 25 * u(rng), 5 + 25 * u(rng));
                    ring = RegionRing([&](double x, double y) { return p.Contains(x, y); });
                    shape = "thin wedge";
                    break;
                }
                case 2: {
                    const Polygon p = Star(rng, cx, cy, 3 + static_cast<int>(rng() % 6), 6 + 20 * u(rng),
                                           1 + 4 * u(rng));
                    ring = RegionRing([&](double x, double y) { return p.Contains(x, y); });
                    shape = "star";
                    break;
                }
                case 3: {
                    const Polygon p = Star(rng, cx, cy, 2 + static_cast<int>(rng() % 3), 3 + 8 * u(rng),
                                           1 + 3 * u(rng));
                    ring = RegionRing([&](double x, double y) { return p.Contains(x, y); });
                    shape = "small star";
                    break;
                }
                default: {   // a ragged blob: its triangles taken at random
                    const double r = 4 + 15 * u(rng);
                    const unsigned salt = static_cast<unsigned>(rng());
                    ring = RegionRing([&](double x, double y) {
                        const double d = std::hypot(x - cx, y - cy);
                        const unsigned h = static_cast<unsigned>(std::floor(x * 131 + y * 977)) ^ salt;
                        return d < r * 0.5 || (d < r && h % 3 != 0);
                    });
                    shape = "ragged blob";
                    break;
                }
                }
                if (ring.size() < 4) continue;   // no single simple ring
                for (int kind = 0; kind < 2; ++kind) {
                    SCOPED_TRACE(StringPrintf("seed %u, ring %d (%s), %s", seed, trial, shape.c_str(),
                                              kindNames[kind]));
                    ReleaseAllMarks();
                    SetPickList(ring);
                    if (kind == 0) MarkLinesInSelectionPolygon(ring[0] + 1, 0);
                    else MarkTrianglesInSelectionPolygon(ring[0] + 1);
                    CTriMeshSearch grid;
                    ASSERT_EQ(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount), 0);
                    for (const auto& tri : list) {
                        const stRndPoint &a = g_RndPoints[tri[0]], &b = g_RndPoints[tri[1]], &c = g_RndPoints[tri[2]];
                        const double x = (a.X + b.X + c.X) / 3, y = (a.Y + b.Y + c.Y) / 3;
                        const bool inside = InsideRing(ring, x, y);
                        double z = -12345.0;
                        const int32_t line = grid.FindZ(x, y, &z);
                        if (inside) {
                            EXPECT_EQ(line, 0) << "the hole answers at (" << x << ", " << y << ")";
                        } else {
                            if (kind == 1)
                                EXPECT_NE(line, 0) << "ground at (" << x << ", " << y << ") has no height";
                            if (line != 0) EXPECT_NEAR(z, (a.Z + b.Z + c.Z) / 3, 1e-9) << "(" << x << ", " << y << ")";
                        }
                    }
                }
            }
            ReleaseAllMarks();
    }
}
