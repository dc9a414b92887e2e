// Seconds of the grid filters of the points:
// - the duplicate search (RemoveDuplicatePoints, judgement distance 1 mm) on
//   10,000,000 survey-like points, one in twenty of them a second shot within
//   half a millimetre of an earlier one; when CGAL is at hand its kd-tree,
//   built on the same points and asked for the box of +-1 mm around every
//   point, is timed beside it, with the ratio;
// - the same search on 4,000,000 points spread at random over a square, one
//   point a square metre (spacing 1 m), at the distance of the spacing and at
//   0.3 of it: many neighbour cells hold close points, so many chains of close
//   points are settled;
// - the ground extraction (seeds and the four passes at cell size 0.2 m) on
//   1,000,000 and 4,000,000 points of a rolling terrain, 16 points a square
//   metre, of which 10 % stand 0.5 to 15 m above the ground (vegetation); the
//   counters tell how many of those and of the ground points went.

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "points/DupRemoval.h"
#include "points/GroundExtract.h"

#include "BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef TERRAVA_BENCH_CGAL
#include "bench/reference/CgalKdTree.h"
#endif

namespace {

constexpr double DUP_DISTANCE = 0.001;
constexpr int DUP_SECOND_SHOT_EVERY = 20;      // one point in twenty is shot twice
constexpr double SURVEY_SPACING = 0.5;         // metres between survey points
constexpr double GROUND_CELL = 0.2;
constexpr double GROUND_DENSITY = 16.0;        // points a square metre
constexpr int VEGETATION_EVERY = 10;           // one point in ten stands above the ground

double Terrain(double x, double y) { return 50.0 + 10.0 * std::sin(x / 60.0) * std::cos(y / 45.0) + 0.02 * x; }

// Room for n points in the document's array, all cleared.
void MakeRoom(int32_t n)
{
    static bool started = false;
    if (!started) {
        InitDocumentData();
        started = true;
    }
    g_RndCapacity = n + 2;
    ResizeRndArray(g_RndCapacity);
    g_RndCount = n;
}

void SetPoint(int32_t k, double x, double y, double z)
{
    stRndPoint& p = g_RndPoints[k];
    ClearRndPoint(&p);
    p.X = x;
    p.Y = y;
    p.Z = z;
}

// A jittered 0.5 m survey lattice; every twentieth point is a second shot of
// the point before within +-0.4 mm.
void LoadSurveyPoints(int32_t n)
{
    MakeRoom(n);
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2), near(-0.0004, 0.0004), dz(-0.01, 0.01);
    const auto side = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
    int32_t lattice = 0;
    for (int32_t k = 1; k <= n; ++k) {
        if (k % DUP_SECOND_SHOT_EVERY == 0) {
            const stRndPoint& q = g_RndPoints[k - 1];
            SetPoint(k, q.X + near(rng), q.Y + near(rng), q.Z + dz(rng));
            continue;
        }
        const double x = SURVEY_SPACING * (lattice / side) + jitter(rng);
        const double y = SURVEY_SPACING * (lattice % side) + jitter(rng);
        ++lattice;
        SetPoint(k, x, y, Terrain(x, y));
    }
    WriteRndEndRecord(g_RndPoints, n);
}

double g_GridSeconds = 0;

void BM_RemoveDuplicates(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    int removed = 0;
    for (auto _ : state) {
        LoadSurveyPoints(n);
        const double t0 = BenchNow();
        removed = RemoveDuplicatePoints(nullptr, DUP_KEEP_LOWEST, DUP_DISTANCE, g_RndPoints, false, false, 1);
        g_GridSeconds = BenchNow() - t0;
        state.SetIterationTime(g_GridSeconds);
    }
    state.counters["removed"] = removed;
}

// Uniform points over a square of side sqrt(n) metres (one a square metre).
void LoadRandomPoints(int32_t n)
{
    MakeRoom(n);
    const double side = std::sqrt(static_cast<double>(n));
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> u(0.0, side), z(0.0, 10.0);
    for (int32_t k = 1; k <= n; ++k) {
        const double x = u(rng), y = u(rng);
        SetPoint(k, x, y, z(rng));
    }
    WriteRndEndRecord(g_RndPoints, n);
}

// range(0) points, distance range(1) per cent of the spacing.
void BM_RemoveDuplicatesRandom(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    const double distance = static_cast<double>(state.range(1)) / 100.0;
    int removed = 0;
    for (auto _ : state) {
        LoadRandomPoints(n);
        const double t0 = BenchNow();
        removed = RemoveDuplicatePoints(nullptr, DUP_KEEP_LOWEST, distance, g_RndPoints, false, false, 1);
        state.SetIterationTime(BenchNow() - t0);
    }
    state.counters["removed"] = removed;
}

#ifdef TERRAVA_BENCH_CGAL
void BM_CgalKdTreeBoxSearch(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    LoadSurveyPoints(n);
    std::vector<double> xy(2 * static_cast<size_t>(n));
    for (int32_t k = 1; k <= n; ++k) {
        xy[2 * static_cast<size_t>(k - 1)] = g_RndPoints[k].X;
        xy[2 * static_cast<size_t>(k - 1) + 1] = g_RndPoints[k].Y;
    }
    stCgalBoxSearch r;
    for (auto _ : state) {
        r = CgalKdTreeBoxSearch(xy.data(), xy.size() / 2, DUP_DISTANCE);
        state.SetIterationTime(r.seconds);
    }
    state.counters["found"] = static_cast<double>(r.found);
    if (g_GridSeconds > 0) state.counters["grid/kd"] = g_GridSeconds / r.seconds;
}
#endif

// Uniform points over a square of the terrain; every tenth one stands above it.
void LoadVegetatedTerrain(int32_t n)
{
    MakeRoom(n);
    const double side = std::sqrt(n / GROUND_DENSITY);
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> u(0.0, side), height(0.5, 15.0);
    for (int32_t k = 1; k <= n; ++k) {
        const double x = u(rng), y = u(rng);
        SetPoint(k, x, y, Terrain(x, y) + (k % VEGETATION_EVERY == 0 ? height(rng) : 0.0));
    }
    WriteRndEndRecord(g_RndPoints, n);
}

void BM_GroundExtraction(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    stDupGrid grid;
    for (auto _ : state) {
        LoadVegetatedTerrain(n);
        const double t0 = BenchNow();
        grid.Alloc(n);
        ComputeDupKeys(g_RndPoints, n, 1.0 / DupCellSize(GROUND_CELL), grid);
        GroundFilterSeeds(g_RndPoints, n, GROUND_KEEP_LOW, GROUND_CELL, grid, nullptr);
        for (double s : {GROUND_CELL, 2 * GROUND_CELL, 4 * GROUND_CELL, GROUND_CELL})
            GroundFilterPass(g_RndPoints, n, GROUND_KEEP_LOW, s, grid, nullptr);
        state.SetIterationTime(BenchNow() - t0);
    }
    int32_t vegetation = 0, vegetationGone = 0, groundGone = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const bool raised = k % VEGETATION_EVERY == 0;
        const bool gone = grid.state[k] == DUP_REMOVED;
        vegetation += raised;
        vegetationGone += raised && gone;
        groundGone += !raised && gone;
    }
    state.counters["vegetation gone %"] = 100.0 * vegetationGone / vegetation;
    state.counters["ground gone %"] = 100.0 * groundGone / (n - vegetation);
}

} // namespace

BENCHMARK(BM_RemoveDuplicates)->Arg(10000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RemoveDuplicatesRandom)
    ->Args({4000000, 100})
    ->Args({4000000, 30})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
#ifdef TERRAVA_BENCH_CGAL
BENCHMARK(BM_CgalKdTreeBoxSearch)->Arg(10000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
#endif
BENCHMARK(BM_GroundExtraction)->Arg(1000000)->Arg(4000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
