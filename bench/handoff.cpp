// The duplicate merge of the partner hand-off on 10,000,000 points, uniform and
// on a 1 m grid (thousands of equal X), tolerance 0.001, against std::sort of the
// same {X, number} pairs. Neither set holds duplicates, so the points are not
// changed and every iteration sees the same input.

#include "app/DataStore.h"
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
    std::vector<stRndPoint>& pts = Points(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int32_t count = POINTS;
        benchmark::DoNotOptimize(MergeDuplicatePoints(pts.data(), &count, TOLERANCE, DUP_RULE_HIGHEST));
    }
    state.SetLabel(state.range(0) == UNIFORM ? "uniform" : "1 m grid");
}

void BM_StdSortPairs(benchmark::State& state)
{
    const std::vector<stRndPoint>& pts = Points(static_cast<int>(state.range(0)));
    std::vector<std::pair<double, int32_t>> pairs(static_cast<size_t>(POINTS));
    for (auto _ : state) {
        for (int32_t i = 1; i <= POINTS; ++i) pairs[static_cast<size_t>(i - 1)] = {pts[static_cast<size_t>(i)].X, i};
        std::sort(pairs.begin(), pairs.end(), std::greater<>());
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetLabel(state.range(0) == UNIFORM ? "uniform" : "1 m grid");
}

} // namespace

BENCHMARK(BM_StdSortPairs)->Arg(UNIFORM)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeDuplicates)->Arg(UNIFORM)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StdSortPairs)->Arg(GRID)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeDuplicates)->Arg(GRID)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
