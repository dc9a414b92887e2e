// Visible-area maps: the height grid at 8192 cells from the 1,000,000-point
// terrain (one thread and four), and the ray scan at 4096 cells against GDAL's
// viewshed on the same grid and viewpoint: five turns of one run of ours and
// one of GDAL's, the best of each compared.

#include "BenchTerrain.h"
#include "app/DataStore.h"
#include "background/AreaMap.h"
#include "background/BackImage.h"
#include "render/TinOwners.h"

#ifdef TERRAVA_BENCH_GDAL
#include "reference/GdalViewshed.h"
#endif

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Grid {
    int32_t n = 0;
    double extent[4] = {};
    std::vector<float> heights;
};

bool FillGrid(Grid* g, int32_t n, int threads, double* seconds)
{
    if (!MakeBenchTerrain()) return false;
    std::vector<uint8_t> owners(static_cast<size_t>(g_TriLineCount) + 1);
    if (!FillTinOwnerBytes(owners.data())) return false;
    g->n = n;
    if (!AreaTinExtent(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, g->extent)) return false;
    g->heights.resize(static_cast<size_t>(n) * n);
    // One thread is timed by its processor time: the machine may be shared.
    const auto now = threads == 1 ? BenchThreadCpuNow : BenchNow;
    const double t0 = now();
    FillAreaHeightGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, owners.data(), n, g->extent,
                       g->heights.data(), threads, {});
    *seconds = now() - t0;
    return true;
}

void BM_AreaHeightGrid(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    Grid g;
    double best = 0;
    for (auto _ : state) {
        double s = 0;
        if (!FillGrid(&g, 8192, threads, &s)) {
            state.SkipWithError("no terrain");
            return;
        }
        best = best == 0 ? s : std::min(best, s);
        state.SetIterationTime(s);
    }
    state.counters["best_seconds"] = best;
}

void BM_AreaScan(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    Grid g;
    double fill = 0;
    if (!FillGrid(&g, 4096, 0, &fill)) {
        state.SkipWithError("no terrain");
        return;
    }
    const int32_t n = g.n;
    stAreaScanParams p;
    p.size = n;
    std::copy(g.extent, g.extent + 4, p.extent);
    const double cell = (g.extent[AREA_EXT_EMAX] - g.extent[AREA_EXT_EMIN]) / n;
    const int oc = n / 2 + 17, orow = n / 2 - 29;
    p.east = g.extent[AREA_EXT_EMIN] + (oc + 0.5) * cell;
    p.north = g.extent[AREA_EXT_NMIN] + (orow + 0.5) * cell;
    p.eyeZ = g.heights[static_cast<size_t>(orow) * n + oc] + 20.0;
    std::vector<uint8_t> bits(static_cast<size_t>(ImageStride(n, 1)) * n);
#ifdef TERRAVA_BENCH_GDAL
    std::vector<float> north(g.heights.size());
    for (int r = 0; r < n; ++r)
        std::copy_n(&g.heights[static_cast<size_t>(r) * n], n, &north[static_cast<size_t>(n - 1 - r) * n]);
    double gdal = 0;
#endif
    double best = 0, bestWall = 0;
    for (auto _ : state) {
        std::fill(bits.begin(), bits.end(), 0xFF);
        const auto now = threads == 1 ? BenchThreadCpuNow : BenchNow;
        const double t0 = now(), w0 = BenchNow();
        ScanAreaRays(p, g.heights.data(), bits.data(), ImageStride(n, 1), threads, {});
        const double s = now() - t0, wall = BenchNow() - w0;
        best = best == 0 ? s : std::min(best, s);
        bestWall = bestWall == 0 ? wall : std::min(bestWall, wall);
        state.SetIterationTime(s);
#ifdef TERRAVA_BENCH_GDAL
        // GDAL's run right after ours, turn by turn: a slow spell of a shared
        // machine falls on both sides alike.
        const double gs = GdalViewshedSeconds(north.data(), n, cell, oc + 0.5, n - (orow + 0.5), 20.0, 1.0);
        if (gs > 0 && (gdal == 0 || gs < gdal)) gdal = gs;
#endif
    }
    // The same bits as the rays one by one by the plain rule (the scan shown on
    // a view that draws nothing), the way the scan computed them before the rays
    // were swept together.
    struct Unseen : CAreaScanView {
        void ScanCell(int32_t, int32_t, float, bool) override {}
        void ScanRayStart() override {}
        void ScanRayDone(int32_t, int64_t, int32_t, int32_t) override {}
    } unseen;
    std::vector<uint8_t> plain(bits.size(), 0xFF);
    ScanAreaRays(p, g.heights.data(), plain.data(), ImageStride(n, 1), 1, {}, &unseen);
    state.counters["same_as_ray_by_ray"] = plain == bits ? 1 : 0;
    state.counters["best_seconds"] = best;
    // By the clock on the wall whatever the threads: a run on threads compares with one thread by this.
    state.counters["best_wall_seconds"] = bestWall;
    state.counters["threads"] = threads > 0 ? threads : omp_get_max_threads();
#ifdef TERRAVA_BENCH_GDAL
    if (gdal > 0) {
        state.counters["gdal_seconds"] = gdal;
        state.counters["ratio_to_gdal"] = best / gdal;
    }
#endif
}

} // namespace

BENCHMARK(BM_AreaHeightGrid)->ArgName("threads")->Arg(1)->Arg(4)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaScan)->ArgName("threads")->Arg(1)->Arg(0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
