// Cross sections along 10,001 stations 1 m apart (10 km in rows across the
// 1,000,000-point terrain, its points in grid order, order:0, and shuffled,
// order:1), 30 m to each side: the crossing sections and the
// sections following the TIN on 1, 2 and 4 threads, and the search-grid build
// they each start with. Each calculation reports its grid, counting and fill
// times (wall and processor), its stations per second after the grid, and the
// process's peak memory.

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

// The terrain with its points in grid order (order 0) or shuffled (1), made again
// when the order changes, and the stations.
bool Prepare(int order)
{
    static int preparedFor = -1;
    static bool ready = false;
    if (preparedFor == order) return ready;
    preparedFor = order;
    ready = [order] {
        if (!MakeBenchTerrain(order == 1)) return false;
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

// Runs one calculation per iteration and reports its phases.
template <class Run>
void RunPhases(benchmark::State& state, Run run)
{
    double grid = 0.0, count = 0.0, fill = 0.0, countCpu = 0.0, fillCpu = 0.0;
    for (auto _ : state) {
        const stJodnOutcome out = run(static_cast<int>(state.range(1)));
        if (out.failed) return state.SkipWithError("calculation failed");
        grid += out.gridSeconds;
        count += out.countSeconds;
        fill += out.fillSeconds;
        countCpu += out.countCpuSeconds;
        fillCpu += out.fillCpuSeconds;
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["grid_ms"] = benchmark::Counter(grid * 1000.0, avg);
    state.counters["count_ms"] = benchmark::Counter(count * 1000.0, avg);
    state.counters["fill_ms"] = benchmark::Counter(fill * 1000.0, avg);
    // Processor time of all threads: on a loaded machine, what the passes cost
    // apart from waiting for cores (equal at 1 and 4 threads when the work divides).
    state.counters["count_cpu_ms"] = benchmark::Counter(countCpu * 1000.0, avg);
    state.counters["fill_cpu_ms"] = benchmark::Counter(fillCpu * 1000.0, avg);
    const double afterGrid = count + fill;
    state.counters["after_grid_stations/s"] =
        afterGrid > 0.0 ? STATIONS * static_cast<double>(state.iterations()) / afterGrid : 0.0;
    state.counters["peak_MB"] = static_cast<double>(BenchStatusKiB("VmHWM:")) / 1024.0;
}

void BM_GridBuild(benchmark::State& state)
{
    if (!Prepare(static_cast<int>(state.range(0)))) return state.SkipWithError("no terrain");
    for (auto _ : state) {
        CTriMeshSearchODN grid;
        benchmark::DoNotOptimize(grid.BuildGrid(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
    }
}
BENCHMARK(BM_GridBuild)->ArgName("order")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CalcJodnSections(benchmark::State& state)
{
    if (!Prepare(static_cast<int>(state.range(0)))) return state.SkipWithError("no terrain");
    RunPhases(state, [](int threads) { return ComputeJodnSections(JODN_SOURCE_TIN, threads); });
}

void BM_CalcJodnFollowTin(benchmark::State& state)
{
    if (!Prepare(static_cast<int>(state.range(0)))) return state.SkipWithError("no terrain");
    RunPhases(state, [](int threads) { return ComputeJodnFollowTin(threads); });
}

// The calculations on the terrain in grid order, then on the same points shuffled.
BENCHMARK(BM_CalcJodnSections)->ArgNames({"order", "threads"})->ArgsProduct({{0}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CalcJodnFollowTin)->ArgNames({"order", "threads"})->ArgsProduct({{0}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CalcJodnSections)->ArgNames({"order", "threads"})->ArgsProduct({{1}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CalcJodnFollowTin)->ArgNames({"order", "threads"})->ArgsProduct({{1}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

BENCHMARK_MAIN();
