// Time of the scene layers at 1920 x 1080 on the 1,000,000-point terrain in the
// plan view, against the TIN surface pass of the same frame (a full redraw with
// elevation colouring and hill shading, points and edges off): 200 contour
// levels 1 m apart streamed from a contour work file (2,000,000 points in all),
// names and elevations on 10,000 points, the coordinate grid, slope arrows on
// every triangle. Each layer is also printed as a ratio to the surface pass.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "points/VisiblePoints.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"
#include "render/ElevColorTable.h"
#include "render/RenderTarget.h"
#include "render/Scene.h"
#include "render/SceneLayers.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;
constexpr int CONTOUR_LEVELS = 200;
constexpr int CONTOUR_POINTS = 10000;   // per level

// 200 wavy polylines across the terrain, one per metre of elevation.
void WriteContourFile()
{
    const std::string stream = (std::filesystem::temp_directory_path() / "bench_layers_1.tmp").string();
    const std::string index = (std::filesystem::temp_directory_path() / "bench_layers_2.tmp").string();
    std::snprintf(g_ContourTempPath1, sizeof g_ContourTempPath1, "%s", stream.c_str());
    CContourWorkFiles files;
    const double leading[CONTOUR_LEADING_RECORDS] = {0.0, CONTOUR_LEVELS, 1.0, 5.0};
    files.Open(stream.c_str(), index.c_str(), false, leading);
    std::vector<double> x(CONTOUR_POINTS), y(CONTOUR_POINTS);
    for (int level = 0; level < CONTOUR_LEVELS; ++level) {
        for (int i = 0; i < CONTOUR_POINTS; ++i) {
            y[i] = 1000.0 * i / (CONTOUR_POINTS - 1);
            x[i] = 5.0 * level + 3.0 * std::sin(y[i] * 0.05 + level);
        }
        files.WritePart(CONTOUR_CODE_STRAIGHT, level, x.data(), y.data(), CONTOUR_POINTS);
    }
    files.Close();
    g_ContourIndexInterval = 5.0;
}

void Prepare()
{
    static bool made = false;
    MakeBenchTerrain();
    SetUpBenchPlanView(WIDTH, HEIGHT);
    g_ShowPointNames = g_ShowElevations = 0;
    g_ShowGrid = g_ShowContours = 0;
    g_GridInterval = 10.0;
    g_ElevColorParams.GentleSlopeAngle = 1.0;
    g_ElevColorParams.SteepSlopeAngle = 10.0;
    g_ElevColorParams.SlopeLineFlags = 0;
    if (!made) WriteContourFile();
    made = true;
}

template <typename Layer>
double SecondsPerCall(Layer layer, int rounds)
{
    const double t0 = BenchNow();
    for (int i = 0; i < rounds; ++i) layer();
    return (BenchNow() - t0) / rounds;
}

void Layers(benchmark::State& state)
{
    omp_set_num_threads(static_cast<int>(state.range(0)));
    Prepare();
    auto surface = [] {
        g_RedrawFlags = REDRAW_ALL;
        DrawScene(nullptr, nullptr);
    };
    surface();
    double pass = 0.0, contours = 0.0, labels = 0.0, grid = 0.0, slopes = 0.0;
    for (auto _ : state) {
        pass = SecondsPerCall(surface, 3);
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        contours = SecondsPerCall([] { DrawContourFileLines(); }, 3);
        g_ShowPointNames = g_ShowElevations = -1;
        g_VisiblePointCount = 10000;
        labels = SecondsPerCall([] { DrawPointsAndLabels(0); }, 3);
        g_ShowPointNames = g_ShowElevations = 0;
        g_VisiblePointCount = 0;
        grid = SecondsPerCall([] { DrawCoordinateGrid(0); }, 3);
        slopes = SecondsPerCall([] { DrawSlopeArrows(nullptr); }, 1);
        benchmark::DoNotOptimize(g_RenderTarget.pixels[0]);
    }
    state.counters["surface_ms"] = pass * 1e3;
    state.counters["contours_x"] = contours / pass;
    state.counters["labels_x"] = labels / pass;
    state.counters["grid_x"] = grid / pass;
    state.counters["slopes_x"] = slopes / pass;
    std::printf("threads %d: surface %.1f ms; contours %.1f ms (%.2fx), labels %.1f ms (%.2fx), grid %.2f ms "
                "(%.3fx), slope arrows %.1f ms (%.2fx)\n",
                static_cast<int>(state.range(0)), pass * 1e3, contours * 1e3, contours / pass, labels * 1e3,
                labels / pass, grid * 1e3, grid / pass, slopes * 1e3, slopes / pass);
}

}  // namespace

BENCHMARK(Layers)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
