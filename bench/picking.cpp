// Time of the view's picks. The nearest-point pick on 1,000,000 and 10,000,000
// random points in the plan and the 3D view at 1920 x 1080, each beside one
// plain pass that reads X and Y of every record, run after every pick
// (counter "vs_plain_pass": the median pick's time over the median pass's);
// and the TIN surface and line picks on a 1,000,000-point terrain with its TIN
// made by CalcTin, in the 3D view at 1920 x 1080, at 1 and 4 threads, and the
// surface pick zoomed in 20 and 300 times, at 1 and 2 threads. Each
// iteration picks at eight cursor positions across the screen; times are per
// pick.

#include "BenchTerrain.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "render/DataExtents.h"
#include "render/Picking.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <vector>
#include <random>

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;
constexpr int TERRAIN_SIDE = 1000;
constexpr int CURSORS = 8;

enum class Document { None, Points1M, Points10M, Terrain };
Document g_Loaded = Document::None;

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

void Load(Document d)
{
    if (g_Loaded == d) return;
    if (d == Document::Terrain)
        LoadBenchTerrain(TERRAIN_SIDE);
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

// One pass over the records reading X and Y, its time.
double PlainPassSeconds()
{
    const double t0 = BenchNow();
    double sum = 0.0;
    for (int32_t i = 1; i <= g_RndCount; ++i) sum += g_RndPoints[i].X + g_RndPoints[i].Y;
    benchmark::DoNotOptimize(sum);
    return BenchNow() - t0;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Args: points in millions, 3D (0 plan), threads (0: all). A plain pass runs
// after every pick (outside the timed part), so that both see the same load
// of the machine: the counters compare the median pick with the median pass.
void BM_PickNearestPoint(benchmark::State& state)
{
    Load(state.range(0) == 1 ? Document::Points1M : Document::Points10M);
    SetView(static_cast<int>(state.range(1)));
    const int threads = state.range(2) ? static_cast<int>(state.range(2)) : omp_get_num_procs();
    omp_set_num_threads(threads);
    std::vector<double> picks, plains;
    int i = 0, found = 0;
    for (auto _ : state) {
        const POINT c = Cursor(i++ % CURSORS);
        const double t0 = BenchNow();
        found += PickNearestPoint(c.x, c.y, 4800) > 0;
        picks.push_back(BenchNow() - t0);
        state.PauseTiming();
        plains.push_back(PlainPassSeconds());
        state.ResumeTiming();
    }
    const double pick = Median(picks), plain = Median(plains);
    state.counters["threads"] = threads;
    state.counters["pick_ms"] = pick * 1e3;
    state.counters["plain_pass_ms"] = plain * 1e3;
    state.counters["vs_plain_pass"] = plain > 0.0 ? pick / plain : 0.0;
    state.counters["found_share"] = static_cast<double>(found) / std::max<int64_t>(1, state.iterations());
}

// Args: 0 surface, 1 line; threads; zoom (1: the whole terrain on the screen,
// more: that many times nearer, most triangles reaching off the screen).
void BM_PickTin3D(benchmark::State& state)
{
    Load(Document::Terrain);
    SetView(1);
    if (state.range(2) > 1) {
        g_ViewScale = static_cast<double>(state.range(2));
        SetupViewCamera();
    }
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
    ->ArgNames({"line", "threads", "zoom"})
    ->Args({0, 1, 1})->Args({0, 4, 1})->Args({1, 1, 1})->Args({1, 4, 1})
    ->Args({0, 1, 20})->Args({0, 1, 300})->Args({0, 2, 20})->Args({0, 2, 300})
    ->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
