// Seconds of a slice area calculation without its windows on a 1000 x 1000 grid
// TIN (1,000,000 points) of a survey-like surface, 200 levels spread over its
// height range: the boundary wall raised, every level traced, each closed
// contour voted ground or storage, its area summed and stored, the wall taken
// down. The share of each step is printed; the ordinary contour run (straight
// lines) over the same levels is timed as the yardstick (best of five each).

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "contour/ContourFiles.h"
#include "contour/ContourRun.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "contour/SliceCalc.h"
#include "contour/SliceContours.h"
#include "tests/contour/ContourTestTin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int GRID = 1000;
constexpr int LEVELS = 200;

double Clock(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
double Now() { return Clock(CLOCK_MONOTONIC); }
// Processor time of every thread of the process: on a loaded machine the fair
// comparison of two runs that use the same threads.
double Cpu() { return Clock(CLOCK_PROCESS_CPUTIME_ID); }

struct Site {
    double zmin = 0, zmax = 0;
};

// Hills, a slope, a basin and a few centimetres of noise (northing X = row).
const Site& TheSite()
{
    static Site site = [] {
        std::mt19937_64 rng(4242);
        std::uniform_real_distribution<double> noise(-0.05, 0.05);
        std::vector<double> z(static_cast<size_t>(GRID) * GRID);
        for (int r = 0; r < GRID; ++r)
            for (int c = 0; c < GRID; ++c) {
                const double x = r, y = c;
                const double basin = -25 * std::exp(-((x - 300) * (x - 300) + (y - 650) * (y - 650)) / 12000.0);
                z[static_cast<size_t>(r) * GRID + c] = 100 + 62 * std::sin(x / 110) * std::cos(y / 170) +
                                                       38 * std::sin((x + y) / 230) + 0.05 * x + basin + noise(rng);
            }
        const GridTin g = MakeGridTin(GRID, GRID, 0, 0, 1, 1, [&](double x, double y) {
            return z[static_cast<size_t>(x) * GRID + static_cast<size_t>(y)];
        });
        LoadTin(g.points, LinesFromTriangles(g.triangles));
        Site s;
        s.zmin = s.zmax = z[0];
        for (const double v : z) {
            s.zmin = std::min(s.zmin, v);
            s.zmax = std::max(s.zmax, v);
        }
        return s;
    }();
    return site;
}

void SetLevels(const Site& site)
{
    ResetSliceLevels();
    const double step = (site.zmax - site.zmin) / (LEVELS + 1);
    g_SliceLevelCount = LEVELS;
    for (int i = 1; i <= LEVELS; ++i) g_SliceLevels[i].level = std::round((site.zmin + i * step) * 1000) / 1000;
    g_RndZMin = site.zmin;
    g_RndZMax = site.zmax;
}

// FNV-1a over every stored slice contour (header and points) and the level
// areas: two builds that compute alike print the same digest.
uint64_t ResultDigest()
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    CSliceBlockLock lock;
    for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
        const stSliceContour* c = lock.Contour(i);
        if (!c) break;
        mix(c, sizeof(*c));
        mix(SliceContourPoints(c) + 1, sizeof(stSlicePoint) * static_cast<size_t>(std::max(c->pointCount, 0)));
    }
    for (int32_t i = 1; i <= g_SliceLevelCount; ++i) mix(&g_SliceLevels[i].area, sizeof(double));
    return h;
}

void BM_SliceAreas(benchmark::State& state)
{
    const Site& site = TheSite();
    SetLevels(site);
    g_SliceMode = SLICE_MODE_STORAGE;
    g_ContourLevelTolerance = 0.00001;
    double best = 0, wall = 0, trace = 0, areas = 0, unwall = 0, bare = 1e300, cpuBest = 0;
    int32_t contours = 0;
    uint64_t digest = 0;
    for (auto _ : state) {
        const double c0 = Cpu();
        const double t0 = Now();
        AddTinBoundaryWall();
        const double t1 = Now();
        // The wall copies at the highest elevation, as the calculation sets them.
        for (int32_t i = g_WallFirstPoint; i <= g_RndCount; ++i) g_RndPoints[i].Z = g_RndZMax;
        AllocContourTraceBuffers();
        ClearSliceContourFlags();
        const stSliceRows rows = TraceSliceRows(CONTOUR_METHOD_LINES, 0.0, 0.001, 1, {});
        const double t2 = Now();
        FreeContourTraceBuffers();
        RemoveTinBoundaryWall();
        const double t3 = Now();
        const double cpu = Cpu() - c0;
        if (cpuBest == 0 || cpu < cpuBest) cpuBest = cpu;
        // The tracing alone, the same levels on the same walled TIN.
        AddTinBoundaryWall();
        for (int32_t i = g_WallFirstPoint; i <= g_RndCount; ++i) g_RndPoints[i].Z = g_RndZMax;
        AllocContourTraceBuffers();
        std::vector<double> heights;
        for (int i = 1; i <= LEVELS; ++i) heights.push_back(g_SliceLevels[i].level + g_ContourLevelTolerance);
        PlanContourHeights(heights.data(), LEVELS);
        std::vector<int> results;
        const double s0 = Now();
        for (int i = 0; i < LEVELS; i += 16)
            TraceContourLevels(heights.data() + i, std::min(16, LEVELS - i), results);
        const double s1 = Now();
        FreeContourTraceBuffers();
        RemoveTinBoundaryWall();
        // And without the wall.
        AllocContourTraceBuffers();
        PlanContourHeights(heights.data(), LEVELS);
        const double u0 = Now();
        for (int i = 0; i < LEVELS; i += 16)
            TraceContourLevels(heights.data() + i, std::min(16, LEVELS - i), results);
        bare = std::min(bare, Now() - u0);
        FreeContourTraceBuffers();
        const double took = t3 - t0;
        if (best == 0 || took < best) {
            best = took;
            wall = t1 - t0;
            trace = s1 - s0;
            areas = (t2 - t1) - trace;
            unwall = t3 - t2;
        }
        contours = g_SliceContourCount;
        digest = ResultDigest();
        state.SetIterationTime(took);
        benchmark::DoNotOptimize(rows.end);
    }

    // The yardstick: the ordinary contour run over the same levels.
    char folder[] = "/tmp/terrava-slice-bench-XXXXXX";
    double contourBest = 0, contourCpuBest = 0;
    if (mkdtemp(folder)) {
        const std::string stream = std::string(folder) + "/kez1", index = std::string(folder) + "/kez2";
        const double step = (site.zmax - site.zmin) / (LEVELS + 1);
        g_ContourLow = site.zmin + step;
        g_ContourHigh = site.zmin + LEVELS * step;
        g_ContourInterval = step;
        g_ContourIndexInterval = 5 * step;
        for (int k = 0; k < 5; ++k) {
            const double u0 = Cpu();
            const double c0 = Now();
            AllocContourTraceBuffers();
            CContourWorkFiles files;
            const double leading[4] = {g_ContourLow, g_ContourHigh, g_ContourInterval, g_ContourIndexInterval};
            files.Open(stream.c_str(), index.c_str(), false, leading);
            WriteContourLevels(files, CONTOUR_METHOD_LINES, {});
            files.Close();
            FreeContourTraceBuffers();
            const double took = Now() - c0;
            const double cpu = Cpu() - u0;
            if (contourBest == 0 || took < contourBest) contourBest = took;
            if (contourCpuBest == 0 || cpu < contourCpuBest) contourCpuBest = cpu;
        }
        std::remove(stream.c_str());
        std::remove(index.c_str());
        rmdir(folder);
    }
    std::fprintf(stderr,
                 "slice areas %.3f s: wall %.1f%%, tracing %.1f%%, vote and areas %.1f%%, wall removed %.1f%%; "
                 "tracing without the wall %.3f s; contour run %.3f s, ratio %.2f; "
                 "processor time: slice areas %.3f s, contour run %.3f s, ratio %.2f; %d contours, digest %016llx\n",
                 best, 100 * wall / best, 100 * trace / best, 100 * areas / best, 100 * unwall / best, bare, contourBest,
                 contourBest > 0 ? best / contourBest : 0.0, cpuBest, contourCpuBest,
                 contourCpuBest > 0 ? cpuBest / contourCpuBest : 0.0, contours, static_cast<unsigned long long>(digest));
    state.counters["best_seconds"] = best;
    state.counters["contours"] = contours;
    state.counters["contour_run_seconds"] = contourBest;
    if (contourBest > 0) state.counters["ratio_to_contour_run"] = best / contourBest;
    if (contourCpuBest > 0) state.counters["cpu_ratio_to_contour_run"] = cpuBest / contourCpuBest;
}

} // namespace

BENCHMARK(BM_SliceAreas)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
