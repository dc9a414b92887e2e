// Random points on a background-drawing element: 1,000,000 points (half of them
// within a few decimetres of the element) against one polyline of 100,000
// records, found through the segment grid; and the interval walk along it.

#include "dxf/DxfPointGen.h"
#include "dxf/DxfPointMatch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int32_t RECORDS = 100000;
constexpr int32_t POINTS = 1000000;

struct BenchData {
    std::vector<stDxfVertex> line;   // 1-based
    std::vector<stRndPoint> points;  // 1-based
};

// A contour-like meander: a slowly turning walk of 1-3 m steps over about 2 km.
const BenchData& Data()
{
    static const BenchData d = [] {
        BenchData b;
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> stepLen(1, 3), turn(-0.2, 0.2), unit(0, 1), near(-0.3, 0.3);
        b.line.resize(1);
        double x = 0, y = 0, heading = 0;
        for (int32_t i = 0; i < RECORDS; ++i) {
            stDxfVertex r{};
            r.kind = i == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
            r.X = x;
            r.Y = y;
            b.line.push_back(r);
            heading += turn(rng) + 0.002 * std::sin(i * 0.001);
            const double s = stepLen(rng);
            x += s * std::cos(heading);
            y += s * std::sin(heading);
            // Turn back inside the 2 km square.
            if (std::fabs(x) > 1000 || std::fabs(y) > 1000) heading += 3.14159;
        }
        b.points.resize(POINTS + 2);
        std::uniform_int_distribution<int32_t> pick(1, RECORDS);
        for (int32_t i = 1; i <= POINTS; ++i) {
            if (i % 2) {
                b.points[i].X = -1000 + 2000 * unit(rng);
                b.points[i].Y = -1000 + 2000 * unit(rng);
            } else {
                const stDxfVertex& r = b.line[pick(rng)];
                b.points[i].X = r.X + near(rng);
                b.points[i].Y = r.Y + near(rng);
            }
        }
        return b;
    }();
    return d;
}

void BM_PointsOnElementThroughGrid(benchmark::State& state)
{
    const BenchData& d = Data();
    size_t found = 0;
    for (auto _ : state) {
        const auto hits = FindPointsOnDxfRange(d.points.data(), POINTS, d.line.data(), 1, RECORDS, 0.1);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_PointsOnElementThroughGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IntervalWalk(benchmark::State& state)
{
    const BenchData& d = Data();
    size_t made = 0;
    for (auto _ : state) {
        made = 0;
        WalkDxfRange(d.line.data(), 1, RECORDS, DXF_POINTS_INTERVAL, 0.5, nullptr,
                     [&](double, double, double, int32_t) { ++made; });
        benchmark::DoNotOptimize(made);
    }
    state.counters["points"] = static_cast<double>(made);
}
BENCHMARK(BM_IntervalWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
