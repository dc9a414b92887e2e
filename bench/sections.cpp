// Cross sections along 10,001 stations 1 m apart (10 km in rows across the
// 1,000,000-point terrain), 30 m to each side: the crossing sections and the
// sections following the TIN on 1, 2 and 4 threads, and the search-grid build
// they each start with.

#include "BenchTerrain.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/RouteSettings.h"
#include "app/DataStore.h"
#include "sections/SectionCalc.h"
#include "sections/SectionStore.h"
#include "tin/TriMeshSearch.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int32_t STATIONS = 10001;
constexpr int32_t ROW_STATIONS = 900;
constexpr double HALF_WIDTH = 30.0;

bool Prepare()
{
    static const bool ready = [] {
        if (!MakeBenchTerrain()) return false;
        if (ResizeRsnArray(STATIONS + 2) != 0) return false;
        g_RsnStationCapacity = STATIONS + 2;
        for (int32_t k = 0; k < STATIONS; ++k) {
            stRsnStation& s = g_RsnStations[k + 1];
            s = stRsnStation{};
            const int32_t row = k / ROW_STATIONS, pos = k % ROW_STATIONS;
            s.chainage = k;
            s.x = 50.0 + ((row & 1) ? ROW_STATIONS - 1 - pos : pos);
            s.y = 50.0 + 75.0 * row;
            s.leftX = s.rightX = s.x;
            s.leftY = s.y + HALF_WIDTH;
            s.rightY = s.y - HALF_WIDTH;
            std::snprintf(s.name, sizeof s.name, "NO.%d", k);
        }
        g_RsnStationCount = STATIONS;
        g_OdnSource = 0;
        g_JdnCrossCalc = 1;
        g_OdnPlanOnly = 0;
        return true;
    }();
    return ready;
}

void BM_GridBuild(benchmark::State& state)
{
    if (!Prepare()) return state.SkipWithError("no terrain");
    for (auto _ : state) {
        CTriMeshSearchODN grid;
        benchmark::DoNotOptimize(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
    }
}
BENCHMARK(BM_GridBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CalcJodnSections(benchmark::State& state)
{
    if (!Prepare()) return state.SkipWithError("no terrain");
    for (auto _ : state) benchmark::DoNotOptimize(ComputeJodnSections(JODN_SOURCE_TIN, static_cast<int>(state.range(0))));
    state.counters["stations/s"] = benchmark::Counter(static_cast<double>(STATIONS) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcJodnSections)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CalcJodnFollowTin(benchmark::State& state)
{
    if (!Prepare()) return state.SkipWithError("no terrain");
    for (auto _ : state) benchmark::DoNotOptimize(ComputeJodnFollowTin(static_cast<int>(state.range(0))));
    state.counters["stations/s"] = benchmark::Counter(static_cast<double>(STATIONS) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcJodnFollowTin)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

BENCHMARK_MAIN();
