// Time of the view's picks. The nearest-point pick on 1,000,000 and 10,000,000
// random points in the plan and the 3D view at 1920 x 1080, each beside one
// plain pass that reads X and Y of every record (counter "vs_plain_pass": the
// pick's time over that pass's); and the TIN surface and line picks on a
// 1,000,000-point terrain with its TIN made by CalcTin, in the 3D view at
// 1920 x 1080, at 1 and 4 threads. Each iteration picks at eight cursor
// positions across the screen; times are per pick.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "modes/PickLists.h"
#include "render/DataExtents.h"
#include "render/Picking.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tin/Tin.h"
#include "viewer/SilentRun.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <time.h>

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;
constexpr int TERRAIN_SIDE = 1000;
constexpr int CURSORS = 8;

enum class Document { None, Points1M, Points10M, Terrain };
Document g_Loaded = Document::None;

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void Allocate(int32_t count, int32_t lines)
{
    FreeDocumentArrays();
    g_RndCapacity = count + 2;
    g_TriLineCapacity = lines;
    InitDocumentData();
}

void LoadRandomPoints(int32_t count)
{
    Allocate(count, 16);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(0.0, 1000.0), height(0.0, 50.0);
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        p.X = at(rng);
        p.Y = at(rng);
        p.Z = height(rng);
    }
    WriteRndEndRecord(g_RndPoints, count);
    g_RndCount = count;
    g_RndValid = -1;
    g_TriLineCount = 0;
    g_TriValid = 0;
}

// A jittered 1000 x 1000 grid, 1 m apart, over hills, with its TIN.
void LoadTerrain()
{
    const int32_t count = 4 + TERRAIN_SIDE * TERRAIN_SIDE;
    Allocate(count, 4 * count);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const double corners[4][2] = {{0, 0}, {0, TERRAIN_SIDE}, {TERRAIN_SIDE, TERRAIN_SIDE}, {TERRAIN_SIDE, 0}};
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        if (k <= 4) {
            p.X = corners[k - 1][0];
            p.Y = corners[k - 1][1];
            p.state = RND_STATE_OUTLINE;
        } else {
            p.X = (k - 5) / TERRAIN_SIDE + 0.5 + jitter(rng);
            p.Y = (k - 5) % TERRAIN_SIDE + 0.5 + jitter(rng);
        }
        p.Z = 30.0 + 12.0 * std::sin(p.X / 110.0) * std::cos(p.Y / 80.0) + 3.0 * std::sin(p.X / 9.0 + p.Y / 13.0);
    }
    WriteRndEndRecord(g_RndPoints, count);
    g_RndCount = count;
    g_RndValid = -1;
    g_BndList[0] = 4;
    for (int32_t i = 1; i <= 4; ++i) g_BndList[i] = i;
    g_BndList[5] = 1;
    OrientPolygonCcw(g_BndList);
    MarkPointsOutsideOutline();
    g_TriEditMode = TRI_EDIT_QUIET;
    g_SilentRun = 1;
    CalcTin();
    g_SilentRun = 0;
    g_TriEditMode = 0;
}

void Load(Document d)
{
    if (g_Loaded == d) return;
    if (d == Document::Terrain)
        LoadTerrain();
    else
        LoadRandomPoints(d == Document::Points1M ? 1000000 : 10000000);
    g_Loaded = d;
}

// The whole document on the screen, in the plan or the 3D view.
void SetView(int view3D)
{
    CreateRenderTarget(WIDTH, HEIGHT, &g_RenderTarget, &g_ViewProj);
    g_ViewWidth = WIDTH;
    g_ViewHeight = HEIGHT;
    CalcDataExtents(0);
    g_ViewScale = 1.0;
    g_View3D = view3D;
    g_SideView = 0;
    g_ViewElevation = -0.7;
    g_ViewAzimuth = 0.4;
    if (view3D)
        SetupViewCamera();
    else
        LoadViewIntoProjection();
}

POINT Cursor(int i) { return {WIDTH / 8 + i * WIDTH / 10, HEIGHT / 4 + (i % 3) * HEIGHT / 5}; }

// One pass over the records reading X and Y, the time of the best of three.
double PlainPassSeconds()
{
    double best = 1e9;
    for (int r = 0; r < 3; ++r) {
        const double t0 = Now();
        double sum = 0.0;
        for (int32_t i = 1; i <= g_RndCount; ++i) sum += g_RndPoints[i].X + g_RndPoints[i].Y;
        benchmark::DoNotOptimize(sum);
        best = std::min(best, Now() - t0);
    }
    return best;
}

// Args: points in millions, 3D (0 plan), threads (0: all).
void BM_PickNearestPoint(benchmark::State& state)
{
    Load(state.range(0) == 1 ? Document::Points1M : Document::Points10M);
    SetView(static_cast<int>(state.range(1)));
    const int threads = state.range(2) ? static_cast<int>(state.range(2)) : omp_get_num_procs();
    omp_set_num_threads(threads);
    const double plain = PlainPassSeconds();
    int i = 0, found = 0;
    const double t0 = Now();
    for (auto _ : state) {
        const POINT c = Cursor(i++ % CURSORS);
        found += PickNearestPoint(c.x, c.y, 4800) > 0;
    }
    const double perPick = (Now() - t0) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["threads"] = threads;
    state.counters["plain_pass_ms"] = plain * 1e3;
    state.counters["vs_plain_pass"] = perPick / plain;
    state.counters["found_share"] = static_cast<double>(found) / std::max<int64_t>(1, state.iterations());
}

// Args: 0 surface, 1 line; threads.
void BM_PickTin3D(benchmark::State& state)
{
    Load(Document::Terrain);
    SetView(1);
    omp_set_num_threads(static_cast<int>(state.range(1)));
    const bool line = state.range(0) == 1;
    int i = 0, hits = 0;
    for (auto _ : state) {
        const POINT c = Cursor(i++ % CURSORS);
        double X, Y, Z;
        hits += (line ? PickTinLine3D(c.x, c.y)
                      : PickTinSurface3D(c.x - g_ViewProj.screenCenterX, g_ViewProj.screenCenterY - c.y, &X, &Y, &Z)) > 0;
    }
    state.counters["threads"] = static_cast<double>(state.range(1));
    state.counters["hit_share"] = static_cast<double>(hits) / std::max<int64_t>(1, state.iterations());
    state.counters["lines"] = g_TriLineCount;
}

}  // namespace

BENCHMARK(BM_PickNearestPoint)
    ->ArgNames({"Mpoints", "3D", "threads"})
    ->Args({1, 0, 1})->Args({1, 0, 4})->Args({1, 0, 0})->Args({1, 1, 1})->Args({1, 1, 4})->Args({1, 1, 0})
    ->Args({10, 0, 1})->Args({10, 0, 4})->Args({10, 0, 0})->Args({10, 1, 1})->Args({10, 1, 4})->Args({10, 1, 0})
    ->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PickTin3D)
    ->ArgNames({"line", "threads"})
    ->Args({0, 1})->Args({0, 4})->Args({1, 1})->Args({1, 4})
    ->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
