// Triangle rasteriser on a 256 x 256 target at 90 degrees (F = 128, centre 128):
// binding, culling, coverage and depth of known triangles against the exact
// ray geometry, the colour set-ups, the choice of the perspective set-up, the
// near-plane and screen clipping with its corners, and the 3D line.

#include "RasterScene.h"
#include "tests/support/TriangleWeights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <vector>

namespace {

// Differs from RASTER_PAPER, so counting this colour separates drawn from blank pixels.
constexpr uint32_t INK = 0x00336699u;

Vec3d Pos(const stRasterVertex& v)
{
    return {v.x, v.y, v.z};
}

// A span routine is a plain function pointer with no room for state of its own, so the counts live
// in globals. A test must set them to 0 before each draw it wants to count.
int g_spanACalls = 0, g_spanBCalls = 0;
void CountSpanA(stRasterContext*, int, int)
{
    ++g_spanACalls;
}
void CountSpanB(stRasterContext*, int, int)
{
    ++g_spanBCalls;
}

// Expected shading of one byte through level L: c * trunc((L + 16) / 79 * 65536) >> 16.
uint32_t Shaded(uint32_t color, int level)
{
    // Level 0 gives 16 * 65536 / 79 = 13273.1, cut to 13273; level 63 gives exactly 65536, so the
    // shift by 16 returns each byte unchanged.
    const auto s = static_cast<uint64_t>((level + 16) * 65536.0 / 79.0);
    uint32_t out = color & 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) out |= static_cast<uint32_t>((((color >> sh) & 0xFF) * s) >> 16) << sh;
    return out;
}

// A triangle given by raster positions (perhaps off the screen) and depths.
struct KnownTriangle {
    const char* name;
    double p[3], q[3], r[3];  // raster x, raster y, depth
};

// Draws each triangle alone and checks its result and its coverage.
void CheckCoverage(const std::vector<KnownTriangle>& cases, int result)
{
    for (const KnownTriangle& c : cases) {
        SCOPED_TRACE(c.name);
        // Each triangle gets a fresh scene: CoverageErrors looks for INK on the whole target and
        // would count pixels left by an earlier case.
        RasterScene scene;
        scene.ctx.color = INK;
        const stRasterVertex a = scene.At(c.p[0], c.p[1], c.p[2]), b = scene.At(c.q[0], c.q[1], c.q[2]),
                             d = scene.At(c.r[0], c.r[1], c.r[2]);
        EXPECT_EQ(scene.Triangle(a, b, d), result);
        EXPECT_EQ(scene.CoverageErrors(Pos(a), Pos(b), Pos(d), INK), 0);
    }
}

// Screen-space weights of pixel (x, y) in the raster triangle (sx, sy); false
// within 2 % of an edge.
bool InsideWeights(const double* sx, const double* sy, int x, int y, double* w)
{
    // A pixel outside the triangle has a negative weight and fails the same test. The margin keeps
    // out pixels near the outline, where snapped span ends decide what is drawn.
    TriangleWeights(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], x, y, w);
    return w[0] >= 0.02 && w[1] >= 0.02 && w[2] >= 0.02;
}

}  // namespace

// ---- Binding ----------------------------------------------------------------------------

TEST(BindRasterContext, FieldOfViewAndLimits)
{
    struct Case {
        const char* name;
        int w, h;
        double fov, boundFov;
    };
    const Case cases[] = {
        {"unset binds as 56", 256, 256, 0.0, 56.0},
        {"200 binds as 120", 256, 256, 200.0, 120.0},
        {"90 on a wide screen", 320, 200, 90.0, 90.0},
        {"36.87 on a tall screen", 200, 301, 36.87, 36.87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterScene scene(c.w, c.h, c.fov);
        const stRasterContext& x = scene.ctx;
        // The longer side spans the field of view, and dividing by 360 rather than 180 takes half
        // the angle. For 256 pixels at 90 degrees F = 128; for 320 x 200 it is 160.
        const double F = std::max(c.w, c.h) / (2.0 * std::tan(c.boundFov * std::numbers::pi / 360.0));
        EXPECT_NEAR(x.rasterFocal, F, 1e-9 * F);
        // Integer division: 256 gives 128, 320 gives 160. The row is not symmetric to this: 256
        // rows put the centre at raster row 127, 301 rows at 150.
        EXPECT_EQ(x.rasterCenterX, c.w / 2);
        // Rows count from the bottom: the centre row is the target's (h / 2 from the top).
        EXPECT_EQ(x.rasterCenterY, c.h - 1 - c.h / 2);
        // The limits are slopes x/z and y/z, so times F plus the centre they turn back into raster
        // positions. At 256 pixels and 90 degrees, xMax is 127 / 128 and lands on column 255.
        EXPECT_NEAR(x.xMax * F + x.rasterCenterX, c.w - 1, 1e-9);
        EXPECT_NEAR(x.yMax * F + x.rasterCenterY, c.h - 1, 1e-9);
        EXPECT_NEAR(x.xMin * F + x.rasterCenterX, 0.3, 1e-9);
        EXPECT_NEAR(x.yMin * F + x.rasterCenterY, 0.3, 1e-9);
        EXPECT_EQ(x.nearZ, 0.01);
        EXPECT_EQ(x.parallel, 0);
    }
}

TEST(ProjectRasterVertex, Codes)
{
    RasterScene scene;
    struct Case {
        const char* name;
        double x, y, z;
        int code;
    };
    const double edge = 127.0 / 128.0;  // x/z of the last column
    const Case cases[] = {
        {"centre", 0, 0, 1, 0},
        {"behind the near plane", 0, 0, 0.005, RASTER_CODE_NEAR},
        {"on the last column is outside", edge * 2, 0, 2, RASTER_CODE_RIGHT},
        {"left and top", -3, 3, 2, RASTER_CODE_LEFT | RASTER_CODE_TOP},
        {"below", 0, -3, 2, RASTER_CODE_BOTTOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const stRasterVertex v = scene.Camera(c.x, c.y, c.z);
        EXPECT_EQ(v.code, c.code);
        // 1/z is compared only for vertices in front of the near plane.
        if (c.code != RASTER_CODE_NEAR) {
            EXPECT_EQ(v.rhw, static_cast<float>(1.0 / c.z));
        }
    }
}

// ---- Unclipped triangles ------------------------------------------------------------------

TEST(RasterizeTriangle, WindingAndInvisibleTriangles)
{
    RasterScene scene;
    scene.ctx.color = INK;
    // The corners run clockwise with y upwards. The result is still RASTER_DRAWN: it tells that
    // the triangle was neither clipped nor off the screen, not that it left any pixel.
    EXPECT_EQ(scene.Triangle(scene.At(40, 40, 5), scene.At(40, 90, 5), scene.At(90, 40, 5)), RASTER_DRAWN);
    EXPECT_EQ(scene.CountPixels(INK), 0) << "clockwise: culled";
    // The same corners with the last two swapped. They cover a right triangle with legs of 50
    // pixels, about 1300 pixels.
    EXPECT_EQ(scene.Triangle(scene.At(40, 40, 5), scene.At(90, 40, 5), scene.At(40, 90, 5)), RASTER_DRAWN);
    EXPECT_GT(scene.CountPixels(INK), 1000);

    // Wholly left of the screen: nothing touched, not even the span records.
    scene.Clear();
    // Two records for each of the 256 rows, and four more behind them.
    const size_t edgeBytes = (2 * 256 + 4) * sizeof(stSpanEnd);
    std::vector<uint8_t> before(edgeBytes);
    std::memcpy(before.data(), scene.target.edgeRecords, edgeBytes);
    // The slopes x/z are -6, -4 and -5, all beyond the left limit of about -1, so the triangle can
    // be dropped before any edge is walked.
    EXPECT_EQ(scene.Triangle(scene.Camera(-30, 0, 5), scene.Camera(-20, 0, 5), scene.Camera(-25, 5, 5)),
              RASTER_INVISIBLE);
    EXPECT_EQ(scene.CountPixels(RASTER_PAPER), 256 * 256);
    EXPECT_EQ(std::memcmp(before.data(), scene.target.edgeRecords, edgeBytes), 0);
}

TEST(RasterizeTriangle, CoverageOfKnownTriangles)
{
    {
        SCOPED_TRACE("right isosceles: rows 10 to 60, row r from x 10 to 70 - r");
        RasterScene scene;
        scene.ctx.color = INK;
        scene.Triangle(scene.At(10, 10, 4), scene.At(60, 10, 4), scene.At(10, 60, 4));
        std::set<std::pair<int, int>> expected, drawn;
        // Corners on pixel centres make the exact set known: 51 pixels in row 10, one fewer in
        // each row above, down to a single pixel in row 60. Comparing sets also catches an extra
        // pixel that makes up for a missing one.
        for (int r = 10; r <= 60; ++r)
            for (int x = 10; x <= 70 - r; ++x) expected.insert({x, r});
        for (int r = 0; r < 256; ++r)
            for (int x = 0; x < 256; ++x)
                if (scene.Pixel(x, r) == INK) drawn.insert({x, r});
        EXPECT_EQ(drawn, expected);
    }
    // Each triple is counter-clockwise, since a culled triangle would leave its inside blank and
    // fail. The fractional positions make the vertices snap to pixel centres, which is the
    // difference COVERAGE_MARGIN allows for.
    CheckCoverage({{"middle vertex on the right", {30.2, 20.7, 3}, {200.4, 90.1, 5}, {60.9, 230.3, 9}},
                   {"middle vertex on the left", {120.5, 10.2, 6}, {240.1, 200.8, 4}, {20.3, 140.6, 7}},
                   {"flat bottom", {20, 30, 5}, {220, 30, 5}, {100, 200, 5}},
                   {"flat top", {100, 30, 5}, {220, 200, 8}, {20, 200, 3}},
                   {"sliver", {10.4, 10.2, 5}, {250.2, 140.7, 5}, {11.9, 12.4, 5}},
                   {"tall and thin", {128.3, 1.2, 5}, {131.7, 254.6, 5}, {127.1, 250.1, 5}}},
                  RASTER_DRAWN);
}

TEST(RasterizeTriangle, DepthAtChosenPixels)
{
    RasterScene scene;
    scene.ctx.color = INK;
    // Corners exactly on pixel centres hold their own 1/z. Inside, the span ends
    // snap to whole pixels, so 1/z may be off by what it changes over a pixel.
    const stRasterVertex a = scene.At(20, 30, 2), b = scene.At(230, 60, 8), c = scene.At(90, 240, 4);
    scene.Triangle(a, b, c);
    // The exact value comes from the ray through the pixel and the triangle's plane, so no
    // interpolation of the rasteriser enters it.
    const auto exact = [&](double x, double y) { return 1.0 / PlaneDepth(scene.ctx, Pos(a), Pos(b), Pos(c), x, y); };
    struct Probe {
        int x, y;
        bool corner;
    };
    const Probe probes[] = {{20, 30, true},   {230, 60, true},  {90, 240, true},  {100, 100, false},
                            {150, 80, false}, {60, 60, false},  {120, 180, false}, {200, 70, false}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        const double w = exact(p.x, p.y);
        // How much the exact 1/z changes over one pixel to the right plus one pixel up. It serves
        // as the tolerance inside, so steep triangles are allowed more than flat ones.
        const double step = std::fabs(exact(p.x + 1, p.y) - w) + std::fabs(exact(p.x, p.y + 1) - w);
        EXPECT_NEAR(scene.Depth(p.x, p.y), w, p.corner ? 2e-5 * w : step + 1e-6);
    }
}

TEST(RasterizeTriangle, ColourSetups)
{
    {
        SCOPED_TRACE("flat shaded at four levels");
        for (int level : {0, 19, 40, 63}) {
            RasterScene scene;
            scene.ctx.color = 0x80FF7F01u;
            // The shade index holds the level times 256.
            scene.ctx.shadeIndex = level * 256;
            // Only the first slot is replaced. With equal depths that is the one in use; the
            // second still holds the unshaded flat routine, and its colour would fail the count at
            // any level below 63.
            scene.ctx.spanA = DrawSpanFlatShaded;
            scene.Triangle(scene.At(10, 10, 3), scene.At(200, 30, 3), scene.At(50, 220, 3));
            const uint32_t expected = Shaded(0x80FF7F01u, level);
            // The triangle's area is 39100 / 2 = 19550 pixels, so 15000 leaves ample room for its
            // outline.
            EXPECT_GT(scene.CountPixels(expected), 15000) << level;
            // Expected and blank pixels together fill the target, so no pixel holds a third
            // colour.
            EXPECT_EQ(scene.CountPixels(expected) + scene.CountPixels(RASTER_PAPER), 256 * 256) << level;
        }
    }
    {
        SCOPED_TRACE("Gouraud: corners exact, inside close to the plane of the colours");
        RasterScene scene;
        scene.ctx.spanA = DrawSpanGouraud;
        const uint32_t cols[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
        const double sx[3] = {20, 230, 60}, sy[3] = {20, 50, 240};
        scene.Triangle(scene.At(sx[0], sy[0], 3, cols[0]), scene.At(sx[1], sy[1], 3, cols[1]),
                       scene.At(sx[2], sy[2], 3, cols[2]));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(scene.Pixel(static_cast<int>(sx[i]), static_cast<int>(sy[i])), cols[i]);
        int worst = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                double w[3];
                if (!InsideWeights(sx, sy, x, y, w)) continue;
                const uint32_t p = scene.Pixel(x, y);
                // Corner 0 is red, which sits in byte 2, and corner 2 is blue in byte 0, so the
                // weights come in reverse order.
                const double expected[3] = {255 * w[2], 255 * w[1], 255 * w[0]};  // blue, green, red bytes
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, static_cast<int>(std::fabs(((p >> (8 * k)) & 0xFF) - expected[k])));
            }
        // A byte changes by 1.2 to 1.5 per pixel on this triangle, so a limit of 3 stands for
        // about two pixels of snapping.
        EXPECT_LE(worst, 3);
    }
}

TEST(RasterizeTriangle, TexturedSetups)
{
    // 256 x 256 texels, each holding its own column and row.
    std::vector<uint32_t> texels(256 * 256);
    // The top byte of 1 tells a textured pixel from a blank one, which is 0; the low bytes give
    // back u and v.
    for (uint32_t t = 0; t < 256; ++t)
        for (uint32_t c = 0; c < 256; ++c) texels[t * 256 + c] = 0x01000000u | (t << 8) | c;
    // Tolerance in texels: the affine set-up is off by the depth ratio, the
    // perspective one by the 512 steps of its reciprocal table.
    struct Case {
        const char* name;
        double z[3];
        bool perspective;
        double tolerance;
    };
    // The depth ratio is 1.03 in the first case and 1.3 and 10 in the others, so the switch to the
    // perspective set-up is pinned down only as lying between 1.03 and 1.3.
    const Case cases[] = {
        {"affine: depths 10, 10.2, 10.3", {10, 10.2, 10.3}, false, 3.5},
        {"perspective: depths 10, 12, 13", {10, 12, 13}, true, 2.5},
        {"perspective: steep", {2, 9, 20}, true, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterScene scene;
        scene.ctx.texData = texels.data();
        scene.ctx.texWidth = scene.ctx.texHeight = 256;
        scene.ctx.texStride = 256 * 4;
        scene.ctx.texBits = 32;
        scene.ctx.spanA = DrawSpanTexAffine;
        scene.ctx.spanB = DrawSpanTexPersp;
        const double sx[3] = {20, 235, 40}, sy[3] = {15, 60, 245};
        const float u[3] = {3, 250, 10}, v[3] = {5, 40, 251};
        stRasterVertex vs[3];
        for (int i = 0; i < 3; ++i) {
            // At leaves u and v at 0, so they are filled in afterwards.
            vs[i] = scene.At(sx[i], sy[i], c.z[i]);
            vs[i].u = u[i];
            vs[i].v = v[i];
        }
        g_spanACalls = g_spanBCalls = 0;
        // The first draw uses a copy of the context with counting routines that write no pixels,
        // to learn which slot is chosen. The picture is still blank for the real draw below.
        stRasterContext counting = scene.ctx;
        counting.spanA = CountSpanA;
        counting.spanB = CountSpanB;
        stRasterVertex copy[3] = {vs[0], vs[1], vs[2]};
        RasterizeTriangle(&counting, &copy[0], &copy[1], &copy[2]);
        // One call serves the whole triangle, because a span routine takes the first and the last
        // row of a range.
        EXPECT_EQ(g_spanBCalls, c.perspective ? 1 : 0);
        EXPECT_EQ(g_spanACalls, c.perspective ? 0 : 1);

        scene.Triangle(vs[0], vs[1], vs[2]);
        // Exact perspective-correct coordinates: u/z and 1/z are linear on the screen.
        const Vec3d a = Pos(vs[0]), b = Pos(vs[1]), d = Pos(vs[2]);
        double worst = 0.0;
        int checked = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                double w[3];
                if (!InsideWeights(sx, sy, x, y, w)) continue;
                // Weights divided by depth are the perspective-correct shares. Half way between
                // depths 2 and 20 they are 0.25 and 0.025, so the nearer corner counts for 0.909
                // of the coordinate and not for 0.5.
                const double q[3] = {w[0] / a.z, w[1] / b.z, w[2] / d.z};
                const double qs = q[0] + q[1] + q[2];
                const double eu = (q[0] * u[0] + q[1] * u[1] + q[2] * u[2]) / qs;
                const double ev = (q[0] * v[0] + q[1] * v[1] + q[2] * v[2]) / qs;
                const uint32_t p = scene.Pixel(x, y);
                // Fatal on purpose of the loop: a hole in the triangle stops the case at its first
                // pixel instead of comparing a blank pixel's zeros with the expected coordinates.
                ASSERT_EQ(p >> 24, 1u) << x << ", " << y;
                worst = std::max({worst, std::fabs((p & 0xFF) - eu), std::fabs(((p >> 8) & 0xFF) - ev)});
                ++checked;
            }
        // Guards against a check that passes because it tested nothing; about 21000 pixels lie
        // inside the margin.
        EXPECT_GT(checked, 10000);
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(RasterizeTriangle, OneRowTriangles)
{
    // Counter-clockwise slivers on raster row 50, the lowest vertex first and
    // the middle one (on the right of the long edge) second.
    struct Case {
        const char* name;
        double p[2], q[2], r[2];
        int pixels;
    };
    // All rows round to 50. The first case runs from x 10 to 40, hence 31 pixels. In the second
    // the left end is at 40 and the right end at 10, a reversed row, which draws nothing. Its
    // exact positions are still counter-clockwise (-30 * 0.12 + 0.1 * 39 = 0.3), so culling is not
    // the reason.
    const Case cases[] = {
        {"lowest two left to right: their span", {10, 50.0}, {40, 50.1}, {25, 50.3}, 31},
        {"lowest two right to left: nothing", {40, 50.0}, {10, 50.1}, {1, 50.12}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterScene scene;
        scene.ctx.color = INK;
        EXPECT_EQ(scene.Triangle(scene.At(c.p[0], c.p[1], 5), scene.At(c.q[0], c.q[1], 5),
                                 scene.At(c.r[0], c.r[1], 5)),
                  RASTER_DRAWN);
        EXPECT_EQ(scene.CountPixels(INK), c.pixels);
    }
}

TEST(RasterizeTriangle, DepthBias)
{
    RasterScene scene;
    scene.ctx.color = INK;
    scene.ctx.biasOn = 1;
    // Each component gets the same value, so the test does not depend on how they are combined
    // with the corners.
    for (float& b : scene.ctx.biasVec) b = -1.0f;
    scene.Triangle(scene.At(20, 20, 5), scene.At(200, 20, 5), scene.At(20, 200, 5));
    // The bias moves the depth, not its reciprocal: 5 - 1 = 4 is stored as 1 / 4, where the
    // unbiased triangle would hold 0.2.
    EXPECT_FLOAT_EQ(scene.Depth(50, 50), 0.25f);
}

// ---- Clipping ---------------------------------------------------------------------------

TEST(RasterizeTriangle, NearPlaneCuts)
{
    // Only the part in front of the near plane (z = 0.01) is drawn, never
    // nearer than it: the largest stored 1/z is 100.
    struct Case {
        const char* name;
        Vec3d p, q, r;
        bool cutOnScreen;
    };
    const Case cases[] = {
        {"one vertex behind: a quadrilateral", {0, -0.01, -0.01}, {0.02, 0.005, 0.05}, {-0.02, 0.005, 0.05}, true},
        {"two vertices behind: a triangle", {0, 0.01, 0.05}, {-0.01, -0.005, -0.01}, {0.01, -0.005, -0.01}, true},
        {"the cut crosses the screen", {0, 0.012, 0.05}, {-0.03, -0.01, -0.01}, {0.03, -0.01, -0.01}, false},
        {"the cut leaves through a corner", {0.004, 0.004, 0.03}, {-0.04, -0.01, -0.02}, {0.02, -0.05, -0.01}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterScene scene;
        scene.ctx.spanA = scene.ctx.spanB = DrawSpanGouraud;
        const uint32_t black = 0, white = 0x00FFFFFFu;
        // Black behind the plane and white in front let a cut vertex show by its grey that its
        // colour was interpolated.
        stRasterVertex a = scene.Camera(c.p.x, c.p.y, c.p.z, c.p.z < 0 ? black : white);
        stRasterVertex b = scene.Camera(c.q.x, c.q.y, c.q.z, c.q.z < 0 ? black : white);
        stRasterVertex d = scene.Camera(c.r.x, c.r.y, c.r.z, c.r.z < 0 ? black : white);
        EXPECT_EQ(RasterizeTriangle(&scene.ctx, &a, &b, &d), RASTER_DRAWN_CLIPPED);
        // A triangle with corners on both sides of a plane has exactly two edges crossing it, so
        // both spare vertices must be in use in each case.
        for (const stRasterVertex* n : {&scene.ctx.nearVertexA, &scene.ctx.nearVertexB}) {
            ASSERT_NE(n->code, RASTER_FREE_NEAR_VERTEX);
            EXPECT_EQ(n->z, 0.01);
            // In the first case an edge is cut a third of the way along, at x = 0.00667 and y =
            // -0.005, so the slopes 0.667 and -0.5 are on the screen. In the third the slope is 2
            // to either side, well outside.
            if (c.cutOnScreen) EXPECT_EQ(n->code, 0);
            // A grey between the black end behind and the white end in front.
            const int grey = n->color & 0xFF;
            EXPECT_EQ(n->color, static_cast<uint32_t>(grey * 0x010101));
            EXPECT_GT(grey, 0);
            EXPECT_LT(grey, 255);
        }
        float nearest = 0.0f;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                nearest = std::max(nearest, scene.Depth(x, y));
                // The Gouraud colours vary from pixel to pixel, but CoverageErrors looks for a
                // single colour. Every pixel with a stored depth is therefore repainted in INK
                // before the check.
                if (scene.Depth(x, y) > 0.0f) scene.Pixel(x, y) = INK;
            }
        // Passing nearZ cuts the exact outline at the same plane as the rasteriser does.
        EXPECT_EQ(scene.CoverageErrors(c.p, c.q, c.r, INK, scene.ctx.nearZ), 0);
        EXPECT_LE(nearest, 100.0f * 1.0001f);
        // A lower bound as well, so that the region close to the cut must really have been drawn.
        EXPECT_GT(nearest, 60.0f);
    }
}

TEST(RasterizeTriangle, NearCutColourIsProportional)
{
    RasterScene scene;
    // Edge from z = -0.01 (black) to z = 0.03 (white): the cut at 0.01 is half
    // way, weight 128 of 256 on each end: (0 * 128 + 255 * 128) >> 8 = 127.
    stRasterVertex a = scene.Camera(0.0, -0.002, -0.01, 0), b = scene.Camera(0.01, 0.004, 0.03, 0x00FFFFFFu),
                   c = scene.Camera(-0.01, 0.004, 0.03, 0x00FFFFFFu);
    RasterizeTriangle(&scene.ctx, &a, &b, &c);
    // Both cut edges start at the black vertex and end at the same depth and colour, so the two
    // cut vertices must agree.
    EXPECT_EQ(scene.ctx.nearVertexA.color, 0x007F7F7Fu);
    EXPECT_EQ(scene.ctx.nearVertexB.color, 0x007F7F7Fu);
}

TEST(RasterizeTriangle, ScreenSideClipping)
{
    // Where the outline leaves through one side and returns through another, the screen corners
    // between belong to the polygon. In the bottom-left case no vertex is on the screen: the
    // slanted edge crosses x = 0 at y = 60 and y = 0 at x = 150, and the region left needs (0, 0)
    // as its third corner.
    CheckCoverage({{"one corner beyond the right edge", {100, 60, 5}, {400, 120, 5}, {120, 200, 5}},
                   {"out right, back in at the top", {60, 40, 5}, {400, 300, 5}, {80, 200, 5}},
                   {"out right, back in at the left", {60, 40, 4}, {500, 300, 6}, {-150, 210, 5}},
                   {"around the bottom-left corner", {-100, 100, 5}, {-50, -200, 7}, {200, -20, 6}},
                   {"corners off every side", {-300, -300, 5}, {600, -200, 6}, {100, 700, 7}}},
                  RASTER_DRAWN_CLIPPED);
    {
        SCOPED_TRACE("the quadrilateral's extra vertices lie in the last column");
        RasterScene scene;
        scene.ctx.color = INK;
        scene.Triangle(scene.At(100, 60, 5), scene.At(400, 120, 5), scene.At(120, 200, 5));
        int onEdge = 0;
        // One corner outside leaves two cut points, and the right limit projects to column 255
        // exactly, so two of the four polygon vertices must have it.
        for (int i = 0; i < 4; ++i) onEdge += scene.ctx.polygon[i].sx == 255;
        EXPECT_EQ(onEdge, 2);
    }
}

TEST(RasterizeTriangle, WholeScreenIncludingTheBottomRow)
{
    RasterScene scene;
    scene.ctx.color = INK;
    // The triangle surrounds the screen, so no corner of its own is visible and the polygon has to
    // come from the corners of the screen.
    const stRasterVertex a = scene.At(-2000, -2000, 5), b = scene.At(3000, -1000, 8), c = scene.At(0, 3000, 6);
    EXPECT_EQ(scene.Triangle(a, b, c), RASTER_DRAWN_CLIPPED);
    EXPECT_EQ(scene.CountPixels(INK), 256 * 256);
    for (const auto& px : std::vector<std::pair<int, int>>{{0, 0}, {255, 0}, {0, 255}, {255, 255}, {128, 128}}) {
        const double z = PlaneDepth(scene.ctx, Pos(a), Pos(b), Pos(c), px.first, px.second);
        EXPECT_NEAR(scene.Depth(px.first, px.second), 1.0 / z, 2e-3 / z);
    }
    // A triangle beside the screen whose corners all lie off it draws nothing.
    scene.Clear();
    EXPECT_EQ(scene.Triangle(scene.At(-2000, -2000, 5), scene.At(-100, -1000, 5), scene.At(-1000, 3000, 5)),
              RASTER_INVISIBLE);
    EXPECT_EQ(scene.CountPixels(INK), 0);
}

TEST(AddScreenCorners, CounterClockwiseWalk)
{
    constexpr int R = RASTER_CODE_RIGHT, L = RASTER_CODE_LEFT, T = RASTER_CODE_TOP, B = RASTER_CODE_BOTTOM;
    constexpr int RT = RASTER_CORNER_RIGHT_TOP, LT = RASTER_CORNER_LEFT_TOP, RB = RASTER_CORNER_RIGHT_BOTTOM,
                  LB = RASTER_CORNER_LEFT_BOTTOM;
    struct Case {
        const char* name;
        int b, d;
        std::vector<int> corners;
    };
    // Counter-clockwise the sides follow as right, top, left, bottom, and a corner is added at
    // each change of side. Right to bottom therefore passes right-top, left-top and left-bottom,
    // although the two sides also meet directly at the right-bottom corner.
    const Case cases[] = {
        {"right to top", R, T, {RT}},
        {"right to left", R, L, {RT, LT}},
        {"right to bottom", R, B, {RT, LT, LB}},
        {"left to bottom", L, B, {LB}},
        {"left to top", L, T, {LB, RB, RT}},
        {"top to right", T, R, {LT, LB, RB}},
        {"bottom to left", B, L, {RB, RT, LT}},
        {"near plane: none", RASTER_CODE_NEAR, T, {}},
        {"no side: none", R, RASTER_SIDE_NONE, {}},
    };
    RasterScene scene;
    stRasterVertex a = scene.At(-2000, -2000, 5), b = scene.At(3000, -1000, 5), c = scene.At(0, 3000, 5);
    // The test calls AddScreenCorners without RasterizeTriangle, so it sets the triangle pointers
    // itself; the depths of the corners are taken from that triangle's plane.
    scene.ctx.triP = &a;
    scene.ctx.triQ = &b;
    scene.ctx.triR = &c;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The 2 is the number of polygon vertices taken as present: new corners go in from index 2
        // on, and the result is how many were added.
        ASSERT_EQ(AddScreenCorners(&scene.ctx, 2, k.b, k.d), static_cast<int>(k.corners.size()));
        for (size_t i = 0; i < k.corners.size(); ++i) {
            const stPolyVertex& v = scene.ctx.polygon[2 + i];
            EXPECT_EQ(v.side, k.corners[i]);
            EXPECT_NEAR(v.z, 5.0, 1e-9);  // on the triangle's plane at depth 5
            EXPECT_NEAR(v.rhw, 0.2f, 1e-7);
        }
    }
}

// ---- 3D lines ---------------------------------------------------------------------------

TEST(DrawRasterLine, Spans)
{
    struct Case {
        const char* name;
        double a[2], b[2];
        int pixels;
        bool onePerRow;
    };
    // Both ends are drawn: x 20 to 90 makes 71 pixels, rows 30 to 90 make 61. The shallow line has
    // 101 columns, and each of its 4 row changes draws the shared column twice, which gives 105.
    // Clipped at the left, x 0 to 50 remain, 51 pixels.
    const Case cases[] = {
        {"horizontal: one span", {20, 40}, {90, 40}, 71, false},
        {"45 degrees over 10 rows: one pixel per row", {30, 30}, {39, 39}, 10, true},
        {"steep", {30, 30}, {35, 90}, 61, true},
        {"shallow: consecutive spans share a column", {10, 10}, {110, 14}, 105, false},
        {"clipped at the left edge", {-50, 100}, {50, 100}, 51, false},
        // Error starts that would step past the end: kept inside the target.
        {"steep, ending in the last column", {250, 40}, {255, 48}, 9, true},
        {"shallow, ending on the top row", {100, 254}, {102, 255}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterScene scene;
        scene.ctx.color = INK;
        stRasterVertex a = scene.At(c.a[0], c.a[1], 5), b = scene.At(c.b[0], c.b[1], 5);
        // The line clipped at the left edge also reports RASTER_DRAWN, unlike a clipped triangle.
        EXPECT_EQ(DrawRasterLine(&scene.ctx, &a, &b), RASTER_DRAWN);
        EXPECT_EQ(scene.CountPixels(INK), c.pixels);
        if (c.onePerRow) {
            for (int y = static_cast<int>(c.a[1]); y <= static_cast<int>(c.b[1]); ++y) {
                int n = 0;
                for (int x = 0; x < 256; ++x) n += scene.Pixel(x, y) == INK;
                EXPECT_EQ(n, 1) << y;
            }
        }
        // The far end must be reached exactly, including the cases ending in the last column or on
        // the top row.
        EXPECT_EQ(scene.Pixel(static_cast<int>(c.b[0]), static_cast<int>(c.b[1])), INK);
    }
    {
        SCOPED_TRACE("hidden behind a nearer triangle, and wholly outside");
        RasterScene scene;
        scene.ctx.color = 0x00111111u;
        scene.Triangle(scene.At(10, 10, 3), scene.At(200, 10, 3), scene.At(10, 200, 3));
        scene.ctx.color = INK;
        // The line lies at depth 5 behind the triangle at depth 3, so its 1/z of 0.2 loses against
        // 0.333. Row 50 of the triangle ends near x 160: pixel 100 keeps the triangle's colour and
        // pixel 230 shows the line.
        stRasterVertex a = scene.At(20, 50, 5), b = scene.At(240, 50, 5);
        DrawRasterLine(&scene.ctx, &a, &b);
        EXPECT_EQ(scene.Pixel(100, 50), 0x00111111u);
        EXPECT_EQ(scene.Pixel(230, 50), INK);
        stRasterVertex c = scene.At(300, 50, 5), d = scene.At(400, 60, 5);
        EXPECT_EQ(DrawRasterLine(&scene.ctx, &c, &d), RASTER_INVISIBLE);
    }
}
