// Time of a full redraw of the main view: a terrain of 1,000,000 points
// (a jittered 1000 x 1000 grid, 1 m apart) with its TIN made by CalcTin (about
// 2,000,000 triangles), drawn at 1920 x 1080 in the plan and the 3D view, with
// elevation colouring and hill shading, the points and the TIN edges, and the
// surface alone. The owner flags of the TIN are kept between frames (the TIN
// does not change), so the first frame, which makes them, is reported apart.
// BM_3DColouredSurfaceThreads draws the coloured, shaded surface on 1 and 4
// threads (threads:N), with the frame's wall time, the shortest frame
// (best_ms), its processor time summed over the threads (cpu_ms; on a busy
// machine wall time says little) and the
// pixels that differ from the frame drawn on one thread (differing_pixels,
// which must be 0). Every benchmark reports a 32-bit hash of its last frame
// (picture_hash), so that two builds can be shown to draw the same picture.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"
#include "render/ElevColorTable.h"
#include "render/RenderTarget.h"
#include "render/Scene.h"
#include "render/TinOwners.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <time.h>
#include <algorithm>
#include <vector>

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;

void Prepare(int view3D, bool pointsAndEdges, bool surface = true)
{
    MakeBenchTerrain();
    CreateRenderTarget(WIDTH, HEIGHT, &g_RenderTarget, &g_ViewProj);
    g_ViewWidth = WIDTH;
    g_ViewHeight = HEIGHT;
    PackDisplayColors();
    CalcDataExtents(0);
    g_ViewScale = 1.0;   // the whole terrain on the screen
    g_View3D = view3D;
    g_ViewElevation = -0.7;
    g_ViewAzimuth = 0.4;
    g_ShowElevColor = surface ? -1 : 0;
    g_ElevColorParams.Shading = 1;
    BuildElevationColorBuffer();
    g_ShowRnd = g_ShowTri = pointsAndEdges ? -1 : 0;
    g_RndDotSize = POINT_SIZE_1;
}

std::vector<uint32_t> Picture()
{
    const size_t n = static_cast<size_t>(g_RenderTarget.stride) * HEIGHT;
    return std::vector<uint32_t>(g_RenderTarget.pixels, g_RenderTarget.pixels + n);
}

// FNV-1a over the visible pixels, as an exact counter value.
double PictureHash()
{
    uint32_t h = 2166136261u;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            h ^= g_RenderTarget.pixels[static_cast<size_t>(y) * g_RenderTarget.stride + x];
            h *= 16777619u;
        }
    return static_cast<double>(h);
}

void Run(benchmark::State& state, int view3D, bool pointsAndEdges, bool surface = true)
{
    Prepare(view3D, pointsAndEdges, surface);
    ForgetTinOwnerBytes();
    g_RedrawFlags = REDRAW_ALL;
    const double t0 = BenchNow();
    DrawScene(nullptr, nullptr);
    const double first = BenchNow() - t0;
    for (auto _ : state) {
        g_RedrawFlags = REDRAW_ALL;
        DrawScene(nullptr, nullptr);
        benchmark::DoNotOptimize(g_RenderTarget.pixels[0]);
    }
    state.counters["first_frame_ms"] = first * 1e3;
    state.counters["points"] = g_RndCount;
    state.counters["lines"] = g_TriLineCount;
    state.counters["picture_hash"] = PictureHash();
}

void BM_PlanColouredPointsEdges(benchmark::State& state)
{
    Run(state, 0, true);
}
void BM_3DColouredPointsEdges(benchmark::State& state)
{
    Run(state, 1, true);
}
void BM_PlanColouredSurface(benchmark::State& state)
{
    Run(state, 0, false);
}
void BM_3DColouredSurface(benchmark::State& state)
{
    Run(state, 1, false);
}

// The layers drawn by the parallel loops alone, without the coloured surface:
// the simple contours in the plan view (a level every half metre), and the TIN
// edges and points in the 3D view, where no merged drawing serves them.
void BM_PlanSimpleContours(benchmark::State& state)
{
    g_ShowSimpleContours = -1;
    g_SimpleContourInterval = 0.5;
    g_SimpleContourIndex = 2.5;
    Run(state, 0, false, false);
    g_ShowSimpleContours = 0;
}
void BM_3DPlainPointsEdges(benchmark::State& state)
{
    Run(state, 1, true, false);
}

double ProcessCpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}


void BM_3DColouredSurfaceThreads(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const int before = omp_get_max_threads();
    Prepare(1, false);
    ForgetTinOwnerBytes();
    omp_set_num_threads(1);
    g_RedrawFlags = REDRAW_ALL;
    DrawScene(nullptr, nullptr);
    const std::vector<uint32_t> one = Picture();
    omp_set_num_threads(threads);
    double cpu = 0, best = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        g_RedrawFlags = REDRAW_ALL;
        const double c0 = ProcessCpuNow(), t0 = BenchNow();
        DrawScene(nullptr, nullptr);
        const double t = BenchNow() - t0;
        cpu += ProcessCpuNow() - c0;
        best = frames == 0 ? t : std::min(best, t);
        ++frames;
    }
    const std::vector<uint32_t> now = Picture();
    int64_t differ = 0;
    for (size_t i = 0; i < now.size(); ++i) differ += now[i] != one[i];
    omp_set_num_threads(before);
    state.counters["threads"] = threads;
    state.counters["cpu_ms"] = 1e3 * cpu / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["best_ms"] = 1e3 * best;
    state.counters["differing_pixels"] = static_cast<double>(differ);
    state.counters["picture_hash"] = PictureHash();
}

}  // namespace

BENCHMARK(BM_3DColouredSurfaceThreads)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlanColouredPointsEdges)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_3DColouredPointsEdges)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlanColouredSurface)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_3DColouredSurface)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlanSimpleContours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_3DPlainPointsEdges)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
