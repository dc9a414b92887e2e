// Frame time of the triangle rasteriser: a terrain of 2,000,000 triangles
// (1001 x 1001 points, 1 m apart) drawn shaded and depth-tested into a
// 1920 x 1080 render target, seen obliquely and from above. Each triangle goes
// through the whole path the surface drawing uses: camera transform, vertex
// projection, culling, clipping and spans. One thread (the rasteriser runs on
// the user-interface thread only).

#include "render/Raster.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"

#include "support/BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int POINTS = 1001;  // per side
constexpr int WIDTH = 1920, HEIGHT = 1080;

struct Terrain {
    std::vector<double> z;         // elevation of point (i, j) at i * POINTS + j; X = i, Y = j
    std::vector<uint8_t> level;    // shade level per triangle, two per cell
    std::vector<uint32_t> color;   // vertex colour per point
    Terrain() : z(POINTS * POINTS), level(2 * (POINTS - 1) * (POINTS - 1)), color(POINTS * POINTS)
    {
        for (int i = 0; i < POINTS; ++i)
            for (int j = 0; j < POINTS; ++j) {
                const double h = 30.0 * std::sin(i * 0.013) * std::cos(j * 0.011) + 8.0 * std::sin(i * 0.07 + j * 0.05);
                z[i * POINTS + j] = h;
                const auto g = static_cast<uint32_t>(std::clamp(128.0 + 3.0 * h, 0.0, 255.0));
                color[i * POINTS + j] = (g << 16) | (200u << 8) | (255u - g);
            }
        // Light from the south-west, 45 degrees up: level = 63.7 * max(n . L, 0.3).
        const double L[3] = {0.5, 0.5, std::sqrt(0.5)};  // (X, Y, Z)
        size_t k = 0;
        for (int i = 0; i + 1 < POINTS; ++i)
            for (int j = 0; j + 1 < POINTS; ++j)
                for (int t = 0; t < 2; ++t) {
                    const double dzx = z[(i + 1) * POINTS + j + t] - z[i * POINTS + j + t];
                    const double dzy = z[(i + t) * POINTS + j + 1] - z[(i + t) * POINTS + j];
                    const double n[3] = {-dzx, -dzy, 1.0};
                    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + 1.0);
                    const double d = (n[0] * L[0] + n[1] * L[1] + n[2] * L[2]) / len;
                    level[k++] = static_cast<uint8_t>(std::max(d, 0.3) * 63.7);
                }
    }
};

const Terrain& SharedTerrain()
{
    static const Terrain terrain;
    return terrain;
}

struct Frame {
    stRenderTarget target{};
    stViewProj vp{};
    stRasterContext ctx{};
    Frame(double elevation, double azimuth, double scale)
    {
        CreateRenderTarget(WIDTH, HEIGHT, &target, &vp);
        AllocDepthBuffers(&target);
        vp.is3D = 1;
        vp.heightScale = 1.0;
        vp.markerSize = 7;
        vp.scale = scale;
        vp.centerX = vp.centerY = 500.0;
        vp.elevation = elevation;
        vp.azimuth = azimuth;
        SetupCameraProjection(&vp);
        SetupViewProjection(&vp, VIEW_MODE_CENTRED);
        BuildShadeTables();
    }
    ~Frame() { ReleaseRenderTarget(&target); }

    // Draws every triangle; returns how many were not wholly off the screen
    // (back faces, culled, count as in view).
    int Draw(SpanRoutine span, const Terrain& t)
    {
        std::memset(target.depth, 0, static_cast<size_t>(target.stride) * RoundTargetSide(HEIGHT) * sizeof(float));
        BindRasterContext(&ctx, &target, vp.fovDeg, &vp);
        ctx.spanA = ctx.spanB = span;
        ctx.color = 0x0090B070u;
        int drawn = 0;
        size_t k = 0;
        stRasterVertex v[4];
        const auto put = [&](stRasterVertex& out, int i, int j) {
            out.x = j;
            out.y = t.z[i * POINTS + j];
            out.z = i;
            out.color = t.color[i * POINTS + j];
        };
        for (int i = 0; i + 1 < POINTS; ++i)
            for (int j = 0; j + 1 < POINTS; ++j) {
                // Counter-clockwise seen from above: (i, j), (i, j+1), (i+1, j+1) and (i, j), (i+1, j+1), (i+1, j).
                put(v[0], i, j);
                put(v[1], i, j + 1);
                put(v[2], i + 1, j + 1);
                TransformToCamera(&vp, &v[0], &v[1], &v[2]);
                for (int n = 0; n < 3; ++n) ProjectRasterVertex(&ctx, &v[n]);
                ctx.shadeIndex = t.level[k++] * 256;
                drawn += RasterizeTriangle(&ctx, &v[0], &v[1], &v[2]) >= 0;
                put(v[0], i, j);
                put(v[1], i + 1, j + 1);
                put(v[2], i + 1, j);
                TransformToCamera(&vp, &v[0], &v[1], &v[2]);
                for (int n = 0; n < 3; ++n) ProjectRasterVertex(&ctx, &v[n]);
                ctx.shadeIndex = t.level[k++] * 256;
                drawn += RasterizeTriangle(&ctx, &v[0], &v[1], &v[2]) >= 0;
            }
        return drawn;
    }
};

void Run(benchmark::State& state, double elevation, double scale, SpanRoutine span)
{
    const Terrain& terrain = SharedTerrain();
    Frame frame(elevation, 0.4, scale);
    int inView = 0;
    for (auto _ : state) {
        inView = frame.Draw(span, terrain);
        benchmark::DoNotOptimize(frame.target.pixels[0]);
    }
    int written = 0;  // pixels of the frame the terrain covers
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) written += frame.target.depth[static_cast<size_t>(y) * frame.target.stride + x] > 0;
    state.counters["triangles"] = 2.0 * (POINTS - 1) * (POINTS - 1);
    state.counters["in_view"] = inView;
    state.counters["covered_%"] = 100.0 * written / (WIDTH * HEIGHT);
}

// The whole terrain on the screen: every triangle about a pixel.
void BM_WholeTerrainObliqueFlatShaded(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    Run(state, -0.7, 0.62, DrawSpanFlatShaded);
}

void BM_WholeTerrainObliqueGouraud(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    Run(state, -0.7, 0.62, DrawSpanGouraud);
}

void BM_WholeTerrainFromAboveFlatShaded(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    Run(state, -1.5, 0.7, DrawSpanFlatShaded);
}

// Zoomed in: most triangles off the screen, many clipped at its edges.
void BM_ZoomedInObliqueFlatShaded(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    Run(state, -0.6, 2.4, DrawSpanFlatShaded);
}

}  // namespace

BENCHMARK(BM_WholeTerrainObliqueFlatShaded)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeTerrainObliqueGouraud)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeTerrainFromAboveFlatShaded)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZoomedInObliqueFlatShaded)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
