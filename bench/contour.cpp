// Seconds of a whole contour calculation (the lines indexed, every level traced,
// both work files written) on one core: a 1000 x 1000 grid TIN of a survey-like
// surface (hills, a slope, a knoll and a few centimetres of noise; about 200
// levels at 1 m), for each of the three methods. When GDAL is at hand,
// GDALContourGenerateEx on the same grid into an in-memory layer is timed as the
// reference; the ratio compares the best of seven runs of each (the first run of
// a process also pays for touching fresh memory).

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "contour/ContourFiles.h"
#include "contour/ContourRun.h"
#include "contour/ContourSpline.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "tests/contour/ContourTestTin.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

#ifdef TERRAVA_BENCH_GDAL
#include "bench/reference/GdalContour.h"
#endif

namespace {

constexpr int GRID = 1000;   // points along each side, 1 m apart

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Heights by row (northing X = row) and column (easting Y = column).
std::vector<double> SurveyHeights()
{
    std::mt19937_64 rng(4242);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    std::vector<double> z(static_cast<size_t>(GRID) * GRID);
    for (int r = 0; r < GRID; ++r) {
        for (int c = 0; c < GRID; ++c) {
            const double x = r, y = c;
            const double knoll = 30 * std::exp(-((x - 620) * (x - 620) + (y - 310) * (y - 310)) / 9000.0);
            z[static_cast<size_t>(r) * GRID + c] = 100 + 62 * std::sin(x / 110) * std::cos(y / 170) +
                                                   38 * std::sin((x + y) / 230) + 0.05 * x + knoll + noise(rng);
        }
    }
    return z;
}

struct Site {
    std::vector<double> heights;
    double zmin = 0, zmax = 0;
};

const Site& TheSite()
{
    static Site site = [] {
        Site s;
        s.heights = SurveyHeights();
        const GridTin g = MakeGridTin(GRID, GRID, 0, 0, 1, 1, [&](double x, double y) {
            return s.heights[static_cast<size_t>(x) * GRID + static_cast<size_t>(y)];
        });
        LoadTin(g.points, LinesFromTriangles(g.triangles));
        s.zmin = s.zmax = s.heights[0];
        for (double z : s.heights) {
            s.zmin = std::min(s.zmin, z);
            s.zmax = std::max(s.zmax, z);
        }
        return s;
    }();
    return site;
}

// The contour calculation without its windows: index, trace and write every level.
void BM_Contours(benchmark::State& state)
{
    const Site& site = TheSite();
    const int32_t method = static_cast<int32_t>(state.range(0));
    char folder[] = "/tmp/terrava-contour-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string stream = std::string(folder) + "/kez1", index = std::string(folder) + "/kez2";
    g_RndZMin = site.zmin;
    g_RndZMax = site.zmax;
    g_ContourLow = std::trunc(site.zmin);
    g_ContourHigh = std::trunc(site.zmax);
    g_ContourInterval = 1.0;
    g_ContourIndexInterval = 5.0;
    g_ContourSmoothness = std::hypot(GRID - 1.0, GRID - 1.0) / 500;
    double seconds = 0;
    int32_t parts = 0;
    for (auto _ : state) {
        const double t0 = Now();
        AllocContourTraceBuffers();
        const double tp = Now();
        if (method != CONTOUR_METHOD_LINES) AllocSplineBuffers();
        CContourWorkFiles files;
        const double leading[4] = {g_ContourLow, g_ContourHigh, g_ContourInterval, g_ContourIndexInterval};
        files.Open(stream.c_str(), index.c_str(), false, leading);
        const double tw0 = Now();
        const stContourLevels levels = WriteContourLevels(files, method, {});
        const double tw1 = Now();
        files.Close();
        std::fprintf(stderr, "prepare %.3f loop %.3f close %.3f\n", tp - t0, tw1 - tw0, Now() - tw1);
        FreeContourTraceBuffers();
        FreeSplineBuffers();
        const double took = Now() - t0;
        if (seconds == 0 || took < seconds) seconds = took;
        parts = files.PartCount();
        state.SetIterationTime(took);
        benchmark::DoNotOptimize(levels.splineLimit);
    }
    state.counters["levels"] = g_ContourHigh - g_ContourLow + 1;
    state.counters["parts"] = parts;
    state.counters["best_seconds"] = seconds;
    FILE* fp = std::fopen(stream.c_str(), "rb");
    if (fp) {
        std::fseek(fp, 0, SEEK_END);
        state.counters["stream_MiB"] = static_cast<double>(std::ftell(fp)) / (1 << 20);
        std::fclose(fp);
    }
    std::remove(stream.c_str());
    std::remove(index.c_str());
    rmdir(folder);
#ifdef TERRAVA_BENCH_GDAL
    // GDAL reads the grid with row 0 in the north.
    std::vector<double> raster(site.heights.size());
    for (int r = 0; r < GRID; ++r)
        for (int c = 0; c < GRID; ++c)
            raster[static_cast<size_t>(GRID - 1 - r) * GRID + c] = site.heights[static_cast<size_t>(r) * GRID + c];
    long lines = 0;
    double best = 0;
    for (int i = 0; i < 7; ++i) {
        const double s = GdalContourSeconds(raster.data(), GRID, GRID, 1.0, &lines);
        if (s > 0 && (best == 0 || s < best)) best = s;
    }
    if (best > 0) {
        state.counters["gdal_seconds"] = best;
        state.counters["gdal_lines"] = static_cast<double>(lines);
        state.counters["ratio_to_gdal"] = seconds / best;
    }
#endif
}

} // namespace

BENCHMARK(BM_Contours)->ArgName("method")->Arg(0)->Arg(1)->Arg(2)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
