// Seconds of the region editor's passes over 10,000,000 points of a rolling
// terrain, each beside one pass that reads X, Y and Z of every record (the
// floor any pass over the array pays); the counter "x read pass" is the ratio:
// - ApplyProcessingRange with a band A -> B tilted by C, one side only and a
//   vertical limit;
// - a cone selection (45 degrees, upright) on a point in the middle.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "points/RegionRange.h"
#include "points/RegionPick.h"

#include "BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int32_t POINTS = 10000000;
constexpr int32_t SIDE = 3163;                 // about sqrt(POINTS), metres

// Fills the document's array once per process.
void MakePoints()
{
    static bool made = false;
    if (made) return;
    InitDocumentData();
    g_RndCapacity = POINTS + 2;
    ResizeRndArray(g_RndCapacity);
    for (int32_t k = 1; k <= POINTS; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        p.X = (k - 1) / SIDE + 0.25 * std::sin(k * 0.7);
        p.Y = (k - 1) % SIDE + 0.25 * std::cos(k * 1.3);
        p.Z = 50.0 + 10.0 * std::sin(p.X / 60.0) * std::cos(p.Y / 45.0);
    }
    g_RndCount = POINTS;
    WriteRndEndRecord(g_RndPoints, POINTS);
    g_RndValid = -1;
    made = true;
}

// One pass reading X, Y and Z of every record; seconds.
double ReadPassSeconds()
{
    const double t0 = BenchNow();
    double sum = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) sum += g_RndPoints[k].X + g_RndPoints[k].Y + g_RndPoints[k].Z;
    benchmark::DoNotOptimize(sum);
    return BenchNow() - t0;
}

void BM_ProcessingRangeBand(benchmark::State& state)
{
    MakePoints();
    const int32_t mid = SIDE * (SIDE / 2) + SIDE / 2;
    g_RangePointA = mid - 500 * SIDE;
    g_RangePointB = mid + 500 * SIDE + 300;
    g_RangePointC = mid + 40;
    g_RangeHorzDist = 200;
    g_RangeVertDist = 5;
    g_RangeVertMode = 0;
    g_RangeSide = RANGE_RIGHT_SIDE;
    double ratio = 0;
    for (auto _ : state) {
        const double read = ReadPassSeconds();
        const double t0 = BenchNow();
        ApplyProcessingRange();
        const double t = BenchNow() - t0;
        state.SetIterationTime(t);
        ratio = t / read;
    }
    int32_t out = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) out += (g_RndPoints[k].state & RND_STATE_OUT_OF_RANGE) ? 1 : 0;
    state.counters["x read pass"] = ratio;
    state.counters["inside"] = g_RndCount - out;
    g_RangePointA = g_RangePointB = g_RangePointC = 0;
    ApplyProcessingRange();
}

void BM_ConeSelection(benchmark::State& state)
{
    MakePoints();
    const int32_t mid = SIDE * (SIDE / 2) + SIDE / 2;
    const double c[3] = {g_RndPoints[mid].X, g_RndPoints[mid].Y, g_RndPoints[mid].Z - 20};
    const double up[3] = {0, 1, 0};
    double ratio = 0;
    int32_t marked = 0;
    for (auto _ : state) {
        const double read = ReadPassSeconds();
        const double t0 = BenchNow();
        marked = MarkPointsInCone(g_RndPoints, g_RndCount, c, up, 0, 1.0, false, 0);
        const double t = BenchNow() - t0;
        state.SetIterationTime(t);
        ratio = t / read;
    }
    state.counters["x read pass"] = ratio;
    state.counters["marked"] = marked;
}

}  // namespace

BENCHMARK(BM_ProcessingRangeBand)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConeSelection)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
