// Water paths and catchments on the 1,000,000-point terrain: 900 flow paths from a
// 28 x 28 seed area against the TIN surface pass of one 1920 x 1080 plan frame,
// both on one thread; the vertex line lists and search grid built once (kept
// while the TIN is unchanged) reported apart; and a catchment search over the
// whole TIN.

#include "BenchTerrain.h"

#include "app/DataStore.h"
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
#include "tools/FlowLines.h"
#include "tools/WaterDivide.h"

#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;

double SurfacePassSeconds()
{
    SetUpBenchPlanView(WIDTH, HEIGHT);
    ForgetTinOwnerBytes();
    g_RedrawFlags = REDRAW_ALL;
    DrawScene(nullptr, nullptr);          // owner flags made once, as in the view
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        g_RedrawFlags = REDRAW_ALL;
        const double t0 = BenchThreadCpuNow();
        DrawScene(nullptr, nullptr);
        best = std::min(best, BenchThreadCpuNow() - t0);
    }
    return best;
}

void BM_FlowLinesFromSeedArea(benchmark::State& state)
{
    if (!MakeBenchTerrain()) {
        state.SkipWithError("no terrain");
        return;
    }
    const CBenchThreads threads(state, 1);
    const double surface = SurfacePassSeconds();
    const double b0 = BenchNow();
    CFlowTin tin;
    tin.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
    const double build = BenchNow() - b0;
    const double c = BENCH_TERRAIN_SIDE / 2.0;
    const std::vector<stFlowPoint> seeds = FlowSeedsFromArea(tin, {c - 50, c - 50, 0}, {c - 50, c + 50, 0}, 28, 28);
    size_t pieces = 0;
    double trace = 0.0;
    for (auto _ : state) {
        pieces = 0;
        const double t0 = BenchThreadCpuNow();
        TraceFlowPaths(tin, seeds.data(), static_cast<int32_t>(seeds.size()),
                       [&](int32_t, const stFlowPoint&, const stFlowPoint&) { ++pieces; });
        trace = BenchThreadCpuNow() - t0;
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["seeds"] = static_cast<double>(seeds.size());
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["surface_ms"] = surface * 1e3;
    state.counters["trace_ms"] = trace * 1e3;
    state.counters["trace_over_surface"] = trace / surface;
    state.counters["lists_grid_build_ms"] = build * 1e3;
}

void BM_CatchmentWholeTin(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    if (!MakeBenchTerrain()) {
        state.SkipWithError("no terrain");
        return;
    }
    CFlowTin tin;
    tin.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, false);
    std::vector<uint8_t> marks;
    int32_t taken = 0;
    // Flat ground takes every line: the whole TIN in one search.
    std::vector<stRndPoint> flat(g_RndPoints, g_RndPoints + g_RndCount + 1);
    for (auto& p : flat)
        p.Z = 0.0;
    CFlowTin flatTin;
    flatTin.Build(flat.data(), g_RndCount, g_TriLines, g_TriLineCount, false);
    for (auto _ : state) {
        taken = FindCatchment(flatTin, g_TriLineCount / 2, &marks);
        benchmark::DoNotOptimize(marks.data());
    }
    state.counters["lines"] = g_TriLineCount;
    state.counters["taken"] = taken;
}

}  // namespace

BENCHMARK(BM_FlowLinesFromSeedArea)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatchmentWholeTin)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
