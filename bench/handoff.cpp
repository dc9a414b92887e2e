// The duplicate merge of the partner hand-off on 10,000,000 points, uniform and
// on a 1 m grid (thousands of equal X), tolerance 0.001, against std::sort of the
// same {X, number} pairs (the merge's "ratio" counter: its mean wall time over
// that of the sort run just before it on the same layout). Neither set holds
// duplicates, so the points are not changed and every iteration sees the same input.

#include "app/DataStore.h"
#include "BenchTerrain.h"
#include "viewer/HandOffFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int32_t POINTS = 10000000;
constexpr double TOLERANCE = 0.001;

enum { UNIFORM = 0, GRID = 1 };

double g_sortSeconds[2] = {0, 0};   // mean wall time of the std::sort run per layout

std::vector<stRndPoint>& Points(int layout)
{
    static std::vector<stRndPoint> pts;
    static int made = -1;
    if (made != layout) {
        pts.assign(static_cast<size_t>(POINTS) + 2, stRndPoint{});
        std::mt19937_64 rng(5);
        std::uniform_real_distribution<double> u(0, 3200), z(100, 120);
        const int32_t side = static_cast<int32_t>(std::ceil(std::sqrt(double(POINTS))));
        for (int32_t i = 1; i <= POINTS; ++i) {
            stRndPoint& p = pts[static_cast<size_t>(i)];
            if (layout == UNIFORM) {
                p.X = 10000 + u(rng);
                p.Y = -5000 + u(rng);
            } else {
                p.X = 10000 + (i - 1) % side;
                p.Y = -5000 + (i - 1) / side;
            }
            p.Z = z(rng);
        }
        made = layout;
    }
    return pts;
}

void BM_MergeDuplicates(benchmark::State& state)
{
    const int layout = static_cast<int>(state.range(0));
    std::vector<stRndPoint>& pts = Points(layout);
    const double start = BenchNow();
    for (auto _ : state) {
        int32_t count = POINTS;
        benchmark::DoNotOptimize(MergeDuplicatePoints(pts.data(), &count, TOLERANCE, DUP_RULE_HIGHEST));
    }
    if (g_sortSeconds[layout] > 0)
        state.counters["ratio"] = (BenchNow() - start) / static_cast<double>(state.iterations()) / g_sortSeconds[layout];
    state.SetLabel(state.range(0) == UNIFORM ? "uniform" : "1 m grid");
}

void BM_StdSortPairs(benchmark::State& state)
{
    const int layout = static_cast<int>(state.range(0));
    const std::vector<stRndPoint>& pts = Points(layout);
    std::vector<std::pair<double, int32_t>> pairs(static_cast<size_t>(POINTS));
    const double start = BenchNow();
    for (auto _ : state) {
        for (int32_t i = 1; i <= POINTS; ++i) pairs[static_cast<size_t>(i - 1)] = {pts[static_cast<size_t>(i)].X, i};
        std::sort(pairs.begin(), pairs.end(), std::greater<>());
        benchmark::DoNotOptimize(pairs.data());
    }
    g_sortSeconds[layout] = (BenchNow() - start) / static_cast<double>(state.iterations());
    state.SetLabel(state.range(0) == UNIFORM ? "uniform" : "1 m grid");
}

} // namespace

BENCHMARK(BM_StdSortPairs)->Arg(UNIFORM)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeDuplicates)->Arg(UNIFORM)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StdSortPairs)->Arg(GRID)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeDuplicates)->Arg(GRID)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
