// A wheel notch and a pan step of the main view on the terrain of 1,000,000 and
// of 10,000,000 points (a jittered grid 1 m apart) with the TIN CalcTin makes
// of it, in plan with the points (3 x 3 dots) and the TIN edges, at 1920 x 1200
// on four threads. Each step is timed as the view runs it:
//   moved_ms   the last picture moved as the view moved, shown at once;
//   frame_ms   the frame that follows the pause: points and edges merged per
//              pixel from the data kept beside the arrays (median; best_ms the
//              shortest, cpu_ms processor time over all threads);
//   plain_ms   the same picture by the plain layers (the drawing before);
//   first_ms   the first frame after a change of the data, which makes the
//              kept data again;
//   read_MB    what the frame must read: the positions kept of the points it
//              visits, the line records it traces, its per-point and per-pixel
//              numbers and the records of the points whose colour it shows (its
//              memory floor; the point and line records are data_MB);
//   differing  pixels where the merged layers and the plain layers on one
//              thread differ (0).
// The views (zoom, per cent of the view that fits the data): 100 (lines a third
// of a pixel at 10M), 260 (about a pixel) and 1000 (several pixels).

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "render/ColorTable.h"
#include "render/MergedPlanLayers.h"
#include "render/ParallelLayers.h"
#include "render/RenderTarget.h"
#include "render/Scene.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <time.h>
#include <vector>

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1200;
constexpr int THREADS = 4;
constexpr double NOTCH = 1.2;
constexpr int PAN_STEP = 40;   // pixels of a drag step

double ProcessCpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

bool Load(int side)
{
    static int loaded = 0;
    if (loaded != side && !LoadBenchTerrain(side)) return false;
    loaded = side;
    return true;
}

// The plan view at zoom per cent of the scale that fits the terrain, on its centre.
void SetUpView(int side, double zoom)
{
    SetUpBenchPlanView(WIDTH, HEIGHT);
    g_ShowElevColor = 0;
    g_ShowRnd = g_ShowTri = -1;
    g_RndDotSize = POINT_SIZE_3X3;
    g_ViewCenterX = g_ViewCenterY = side / 2.0;
    g_ViewScale = std::min(WIDTH, HEIGHT) / static_cast<double>(side) * zoom / 100.0;
}

std::vector<uint32_t> Picture()
{
    std::vector<uint32_t> p;
    for (int y = 0; y < g_RenderTarget.height; ++y)
        p.insert(p.end(), g_RenderTarget.pixels + static_cast<size_t>(y) * g_RenderTarget.stride,
                 g_RenderTarget.pixels + static_cast<size_t>(y) * g_RenderTarget.stride + g_RenderTarget.width);
    return p;
}

// A frame as the view draws it: asked for by a move of the view, or by anything else.
void Frame(bool move)
{
    g_RedrawFlags = REDRAW_ALL;
    g_RedrawViewMoveOnly = move ? -1 : 0;
    DrawScene(nullptr, nullptr);
}

// The background, the edges and the points by the plain layers, or merged.
void LayersFrame(bool merged)
{
    const stRenderTarget& t = g_RenderTarget;
    for (int y = 0; y < t.height; ++y)
        std::fill_n(t.pixels + static_cast<size_t>(y) * t.stride, t.width, g_DisplayPixelColors[PAL_BACKGROUND]);
    if (!merged || !DrawTinEdgesMerged()) DrawTinEdgesParallel();
    if (!merged || !DrawPointsMerged()) DrawPointsParallel();
}

// move(step): the view moved by step (alternately there and back) and the
// picture moved as the view does; then the frame. Every benchmark of the file.
template <class Move>
void Run(benchmark::State& state, Move move)
{
    const int side = static_cast<int>(state.range(0));
    const double zoom = static_cast<double>(state.range(1));
    const CBenchThreads threads(state, THREADS);
    if (!Load(side)) {
        state.SkipWithError("no TIN");
        return;
    }
    SetUpView(side, zoom);
    double t0 = BenchNow();
    Frame(false);
    const double first = BenchNow() - t0;

    std::vector<double> moved, frame, cpu, plain;
    int step = 0;
    for (auto _ : state) {
        t0 = BenchNow();
        move(step++);
        moved.push_back(BenchNow() - t0);
        const double c0 = ProcessCpuNow();
        t0 = BenchNow();
        Frame(true);
        frame.push_back(BenchNow() - t0);
        cpu.push_back(ProcessCpuNow() - c0);
        state.SetIterationTime(frame.back());
        t0 = BenchNow();
        LayersFrame(false);
        plain.push_back(BenchNow() - t0);
    }

    // The layers of the last view merged against the plain layers on one thread.
    Frame(true);
    const stMergedPlanReads reads = g_MergedReads;
    LayersFrame(true);
    const std::vector<uint32_t> merged = Picture();
    omp_set_num_threads(1);
    LayersFrame(false);
    omp_set_num_threads(THREADS);
    const std::vector<uint32_t> reference = Picture();
    int64_t differing = 0;
    for (size_t i = 0; i < merged.size(); ++i) differing += merged[i] != reference[i];

    const double pixels = static_cast<double>(WIDTH) * HEIGHT;
    // The kept positions of the points visited (16 bytes, twice), their highest
    // line and pixel (4 + 4) and invalid mark (1), the line records traced (20),
    // the pixel numbers cleared, written and read (4 each, for the edges and for
    // the points), and a point record for the colour of each 3 x 3 dot at most.
    const double read = 24.0 * static_cast<double>(reads.edgePoints) + 17.0 * static_cast<double>(reads.points) +
                        20.0 * static_cast<double>(reads.lines) + 2 * 3 * 4.0 * pixels + 64.0 * pixels / 9.0;
    const double data = 64.0 * g_RndCount + 20.0 * g_TriLineCount;
    state.counters["points"] = g_RndCount;
    state.counters["lines"] = g_TriLineCount;
    state.counters["moved_ms"] = 1e3 * Median(moved);
    state.counters["frame_ms"] = 1e3 * Median(frame);
    state.counters["best_ms"] = 1e3 * *std::min_element(frame.begin(), frame.end());
    state.counters["cpu_ms"] = 1e3 * Median(cpu);
    state.counters["plain_ms"] = 1e3 * Median(plain);
    state.counters["first_ms"] = 1e3 * first;
    state.counters["read_MB"] = read / 1e6;
    state.counters["data_MB"] = data / 1e6;
    state.counters["differing"] = static_cast<double>(differing);
}

// A notch in, then out: every frame shows about the same part of the terrain.
void BM_WheelNotch(benchmark::State& state)
{
    Run(state, [](int step) {
        const double f = step % 2 == 0 ? NOTCH : 1.0 / NOTCH;
        g_ViewScale *= f;
        MoveTargetPicture(&g_RenderTarget, f, WIDTH / 2, HEIGHT / 2, 0, 0, g_DisplayPixelColors[PAL_BACKGROUND]);
    });
}

// A drag step to the right and down, then back.
void BM_PanStep(benchmark::State& state)
{
    Run(state, [](int step) {
        const int d = step % 2 == 0 ? PAN_STEP : -PAN_STEP;
        PanViewByPixels(d, d);
        MoveTargetPicture(&g_RenderTarget, 1.0, 0, 0, d, d, g_DisplayPixelColors[PAL_BACKGROUND]);
    });
}

}  // namespace

#define VIEW_MOVE_ARGS                                                                                          \
    ArgNames({"side", "zoom"})                                                                                  \
        ->Args({1000, 100})                                                                                     \
        ->Args({1000, 260})                                                                                     \
        ->Args({1000, 1000})                                                                                    \
        ->Args({3162, 100})                                                                                     \
        ->Args({3162, 260})                                                                                     \
        ->Args({3162, 1000})                                                                                    \
        ->UseManualTime()                                                                                       \
        ->Unit(benchmark::kMillisecond)                                                                         \
        ->MinTime(2.0)
BENCHMARK(BM_WheelNotch)->VIEW_MOVE_ARGS;
BENCHMARK(BM_PanStep)->VIEW_MOVE_ARGS;

BENCHMARK_MAIN();
