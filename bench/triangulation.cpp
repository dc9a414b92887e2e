// Seconds and peak memory of a whole TIN calculation (points marked inside the
// outline, then triangulated) on one core: 1 and 4 million uniform random points
// in a rectangular outline, and a million-point survey grid with noise. When
// CGAL is at hand, its Delaunay triangulation of the same points is timed as
// the reference and the ratio is reported.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "tin/Tin.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#ifdef TERRAVA_BENCH_CGAL
#include "bench/reference/CgalDelaunay.h"
#endif

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

constexpr double SIDE = 1000.0;                 // metres, square outline
constexpr int32_t OUTLINE_POINTS = 4;

struct Site {
    double x, y;
};

std::vector<Site> UniformSites(int32_t n)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(1.0, SIDE - 1.0);
    std::vector<Site> s(n);
    for (Site& p : s) p = {u(rng), u(rng)};
    return s;
}

// A rows x rows survey grid, 1 m apart, each shot off its node by up to 0.2 m.
std::vector<Site> SurveyGridSites(int32_t n)
{
    const int rows = static_cast<int>(std::sqrt(static_cast<double>(n)));
    std::mt19937_64 rng(777);
    std::uniform_real_distribution<double> noise(-0.2, 0.2);
    const double step = (SIDE - 4.0) / rows;
    std::vector<Site> s;
    s.reserve(static_cast<size_t>(rows) * rows);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < rows; ++j) s.push_back({2.0 + (i + 0.5) * step + noise(rng) * step, 2.0 + (j + 0.5) * step + noise(rng) * step});
    return s;
}

// Starts the peak-memory count afresh (Linux: "5" to clear_refs resets VmHWM).
void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

long PeakMiB()
{
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
        std::fclose(f);
    }
    return kb / 1024;
}

// The document: the four corners as the outline (counter-clockwise), then the sites.
void LoadDocument(const std::vector<Site>& sites)
{
    const int32_t count = OUTLINE_POINTS + static_cast<int32_t>(sites.size());
    g_RndCapacity = count + 2;
    g_TriLineCapacity = 4 * count;
    ResizeRndArray(g_RndCapacity);
    ResizeTriLineArray(g_TriLineCapacity);
    const Site corners[OUTLINE_POINTS] = {{0, 0}, {0, SIDE}, {SIDE, SIDE}, {SIDE, 0}};
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        const Site& s = k <= OUTLINE_POINTS ? corners[k - 1] : sites[k - OUTLINE_POINTS - 1];
        p.X = s.x;
        p.Y = s.y;
        if (k <= OUTLINE_POINTS) p.state = RND_STATE_OUTLINE;
    }
    WriteRndEndRecord(g_RndPoints, count);
    g_RndCount = count;
    g_BndList[0] = OUTLINE_POINTS;
    for (int32_t i = 1; i <= OUTLINE_POINTS; ++i) g_BndList[i] = i;
    g_BndList[OUTLINE_POINTS + 1] = 1;
}

// The same points (the corners and the sites) through CGAL; 0 without it.
double CgalSeconds(const std::vector<Site>& sites)
{
#ifdef TERRAVA_BENCH_CGAL
    std::vector<double> xy = {0, 0, 0, SIDE, SIDE, SIDE, SIDE, 0};
    xy.reserve(xy.size() + 2 * sites.size());
    for (const Site& s : sites) {
        xy.push_back(s.x);
        xy.push_back(s.y);
    }
    size_t faces = 0;
    const double seconds = CgalDelaunaySeconds(xy.data(), xy.size() / 2, &faces);
    benchmark::DoNotOptimize(faces);
    return seconds;
#else
    (void)sites;
    return 0.0;
#endif
}

void RunTin(benchmark::State& state, const std::vector<Site>& sites)
{
    ResetPeak();
    InitDocumentData();
    LoadDocument(sites);
    g_TriEditMode = TRI_EDIT_QUIET;
    double seconds = 0, markSeconds = 0;
    for (auto _ : state) {
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].flag2 = 0;
        g_TriLineCount = 0;
        const double t0 = Now();
        MarkPointsOutsideOutline();
        const double t1 = Now();
        CalcTin();
        seconds = Now() - t0;
        markSeconds = t1 - t0;
        state.SetIterationTime(seconds);
    }
    state.counters["lines"] = g_TriLineCount;
    state.counters["valid"] = g_TriValid != 0;
    state.counters["seconds"] = seconds;
    state.counters["marking_seconds"] = markSeconds;
    state.counters["peak_MiB"] = static_cast<double>(PeakMiB());
    const double cgal = CgalSeconds(sites);
    if (cgal > 0) {
        state.counters["cgal_seconds"] = cgal;
        state.counters["ratio_to_cgal"] = seconds / cgal;
    }
    FreeDocumentArrays();
}

void BM_UniformRandom(benchmark::State& state)
{
    RunTin(state, UniformSites(static_cast<int32_t>(state.range(0))));
}

void BM_SurveyGridWithNoise(benchmark::State& state)
{
    RunTin(state, SurveyGridSites(static_cast<int32_t>(state.range(0))));
}

} // namespace

BENCHMARK(BM_UniformRandom)->Arg(1000000)->Arg(4000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SurveyGridWithNoise)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
