// Whole meshes through the full pipeline (camera set-up, camera transform,
// vertex projection, clipping, spans): a mesh that covers the screen leaves no
// pixel unwritten at the clip edges or between triangles, every pixel shows the
// nearest of two surfaces at its exact depth, and crossing triangles meet where
// their depths cross. Pictures go to the build folder for inspection.

#include "RasterScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t GROUND = 0x00408020u;
constexpr uint32_t UPPER = 0x00C0A060u;

struct Pose {
    const char* name;
    WorldScene::View view;
    double gridSize;  // metres per cell
    int cells;        // cells per side, centred on the look-at point
    double relief;    // amplitude of the hills, metres
};

// The eye of "low_eye" is 2.5 m above the ground, that of "near_plane_cuts" 6 m
// above it with cells large enough to reach from behind the eye into the view.
const Pose kPoses[] = {
    {"steep", {-1.2, 0.3, 0.0, 2.0, 0.0, 0.0, 0.0, 0}, 7.0, 40, 4.0},
    {"oblique_rolled", {-0.55, 0.5, 0.2, 1.0, 0.0, 0.0, 0.0, 0}, 40.0, 60, 4.0},
    {"low_eye", {-0.32, -0.4, 0.0, 40.0, 0.0, 0.0, 0.0, 0}, 1.5, 60, 1.0},
    {"near_plane_cuts", {-0.9, 0.2, 0.1, 40.0, 0.0, 0.0, 0.0, 0}, 16.0, 12, 0.0},
    {"side_view", {-0.7, 0.9, 0.0, 1.0, 0.0, 0.0, 0.0, 1}, 30.0, 60, 4.0},
};

double Hills(const Pose& p, double X, double Y)
{
    return p.relief * std::sin(X * 0.05) * std::cos(Y * 0.04);
}

}  // namespace

TEST(RasterMesh, CoversTheScreenWithoutGaps)
{
    for (const Pose& p : kPoses) {
        SCOPED_TRACE(p.name);
        WorldScene scene(320, 240, p.view);
        scene.ctx.spanA = scene.ctx.spanB = DrawSpanFlatShaded;
        const double x0 = -0.5 * p.cells * p.gridSize;
        int drawn = 0;
        for (int i = 0; i < p.cells; ++i)
            for (int j = 0; j < p.cells; ++j) {
                const double X0 = x0 + i * p.gridSize, Y0 = x0 + j * p.gridSize;
                const double X1 = X0 + p.gridSize, Y1 = Y0 + p.gridSize;
                const double a[3] = {X0, Y0, Hills(p, X0, Y0)}, b[3] = {X0, Y1, Hills(p, X0, Y1)};
                const double c[3] = {X1, Y1, Hills(p, X1, Y1)}, e[3] = {X1, Y0, Hills(p, X1, Y0)};
                const uint32_t colour = (i + j) % 2 ? GROUND : UPPER;  // a checkerboard for the eye
                scene.ctx.shadeIndex = 63 * 256;
                drawn += scene.Triangle(a, b, c, colour) != RASTER_INVISIBLE;
                scene.ctx.shadeIndex = 50 * 256;
                drawn += scene.Triangle(a, c, e, colour) != RASTER_INVISIBLE;
            }
        scene.SavePng(std::string("mesh_") + p.name + ".png");
        EXPECT_GT(drawn, 0);
        if (std::string(p.name) == "near_plane_cuts") EXPECT_GT(scene.nearCuts, 0);
        EXPECT_EQ(scene.CountUnwritten(), 0);
    }
}

TEST(RasterMesh, EveryPixelShowsTheNearestSurface)
{
    // Two flat layers 3 m apart, the upper drawn first; seen from above, every
    // pixel must show the upper one at the depth of its exact ray hit. The eye
    // of the low pose is 2 m above the upper one.
    for (const Pose& p : kPoses) {
        SCOPED_TRACE(p.name);
        WorldScene scene(320, 240, p.view);
        const double x0 = -0.5 * p.cells * p.gridSize;
        scene.Grid(p.cells, p.gridSize, x0, x0, [](double, double) { return 0.0; }, UPPER);
        scene.Grid(p.cells, p.gridSize, x0, x0, [](double, double) { return -3.0; }, GROUND);
        scene.SavePng(std::string("layers_") + p.name + ".png");

        // The upper plane through three of its points, in camera coordinates.
        const Vec3d big[3] = {scene.ToCamera(-1e5, -1e5, 0.0), scene.ToCamera(-1e5, 1e5, 0.0),
                              scene.ToCamera(1e5, 0.0, 0.0)};
        int wrongColour = 0, wrongDepth = 0;
        double worst = 0.0;
        // 1/z of the exact hit; vertices snap to pixel centres, so the stored
        // value may be off by what 1/z changes over about a pixel.
        const auto exact = [&](int x, int y) {
            const auto z = RayHit(scene.ctx, big[0], big[1], big[2], x, scene.target.boundsBottom - y);
            return z && *z >= scene.ctx.nearZ ? 1.0 / *z : 0.0;
        };
        for (int y = 0; y < scene.target.height; ++y)
            for (int x = 0; x < scene.target.width; ++x) {
                wrongColour += scene.PixelAt(x, y) != UPPER;
                const double expected = exact(x, y);
                ASSERT_GT(expected, 0.0);
                const double step = std::max(std::fabs(exact(x + 1, y) - expected), std::fabs(exact(x, y + 1) - expected));
                const double error = std::fabs(scene.Depth(x, y) - expected);
                worst = std::max(worst, error / (step + 1e-6 * expected));
                wrongDepth += error > 1.5 * step + 1e-6 * expected;
            }
        EXPECT_EQ(wrongColour, 0);
        EXPECT_EQ(wrongDepth, 0) << "worst error in pixel steps " << worst;
    }
}

TEST(RasterMesh, CrossingTrianglesMeetWhereTheirDepthsCross)
{
    RasterScene scene(256, 256);
    // Two triangles covering the middle of the screen, one tilted in x, the
    // other in y; each is nearer over part of the overlap.
    const Vec3d a[3] = {{-8, -8, 10}, {8, -8, 14}, {0, 8, 12}};
    const Vec3d b[3] = {{-8, -6, 13}, {8, -6, 13}, {0, 8, 9}};
    const uint32_t colours[2] = {0x00FF0000u, 0x000000FFu};
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order == 0 ? "a first" : "b first");
        scene.Clear();
        for (int k = 0; k < 2; ++k) {
            const int which = (k + order) % 2;
            const Vec3d* t = which == 0 ? a : b;
            scene.ctx.color = colours[which];
            EXPECT_EQ(scene.Triangle(scene.Camera(t[0].x, t[0].y, t[0].z), scene.Camera(t[1].x, t[1].y, t[1].z),
                                     scene.Camera(t[2].x, t[2].y, t[2].z)),
                      RASTER_DRAWN);
        }
        if (order == 0) scene.SavePng("crossing.png");
        int checked = 0, wrong = 0;
        for (int ry = 0; ry < 256; ++ry)
            for (int rx = 0; rx < 256; ++rx) {
                const auto za = RayHit(scene.ctx, a[0], a[1], a[2], rx, ry);
                const auto zb = RayHit(scene.ctx, b[0], b[1], b[2], rx, ry);
                if (!za || !zb || std::fabs(*za - *zb) < 0.05) continue;  // near the crossing either may win
                ++checked;
                wrong += scene.Pixel(rx, ry) != colours[*za < *zb ? 0 : 1];
            }
        EXPECT_GT(checked, 5000);
        EXPECT_EQ(wrong, 0);
    }
}
