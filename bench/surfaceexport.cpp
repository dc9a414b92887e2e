// The surface exports of the benchmark terrain (a jittered 1000 x 1000 grid,
// about 2,000,000 triangles): binary STL with walls end to end (owner flags,
// facets, file) and its facet pass alone into memory, and the OBJ and DirectX
// text files. Counters: bytes of file per second (and for the facet pass per
// second of the thread's processor time).

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "exchange/SurfaceExport.h"
#include "support/BenchTerrain.h"
#include "tin/LineTriangleIndex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool Terrain()
{
    static const bool made = [] {
        if (!MakeBenchTerrain()) return false;
        g_RndValid = -1;
        g_TriValid = 1;
        return true;
    }();
    return made;
}

double FileBytes(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
}

// One writer on the terrain, the file removed after each run.
template <typename W>
void RunWriter(benchmark::State& state, const char* name, W write)
{
    if (!Terrain()) {
        state.SkipWithError("no terrain");
        return;
    }
    const std::string path = BenchTempFolder() + "/" + name;
    double bytes = 0;
    for (auto _ : state) {
        if (write(path.c_str()) != 1) {
            state.SkipWithError("write failed");
            return;
        }
        state.PauseTiming();
        bytes = FileBytes(path);
        std::remove(path.c_str());
        state.ResumeTiming();
    }
    state.counters["MB"] = bytes / 1e6;
    state.counters["bytes_per_s"] = benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangle_lines"] = g_TriLineCount;
}

void BM_StlWithWallsEndToEnd(benchmark::State& state)
{
    RunWriter(state, "terrain.stl", [](const char* p) { return WriteStlFile(p, 1); });
}
BENCHMARK(BM_StlWithWallsEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The facets of every line into one buffer, owner flags built beforehand, on
// 1 and on 4 threads; the processor time counted is the main thread's.
void BM_StlFacetPass(benchmark::State& state)
{
    if (!Terrain()) {
        state.SkipWithError("no terrain");
        return;
    }
    std::vector<uint8_t> owners(static_cast<size_t>(g_TriLineCount) + 16);
    BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, owners.data());
    const double base = WallBaseLevel(g_ElevColorParams.DataMinZ, g_ElevColorParams.DataMaxZ);
    std::vector<unsigned char> out(static_cast<size_t>(g_TriLineCount) * 150 + 150);
    const int threads = static_cast<int>(state.range(0));
    size_t bytes = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double cpu0 = BenchThreadCpuNow();
        unsigned char* at = out.data();
        for (int32_t first = 1; first <= g_TriLineCount; first += STL_BLOCK_LINES) {
            const int32_t last = std::min(g_TriLineCount, first + STL_BLOCK_LINES - 1);
            at += 50 * StlBlockFacets(g_RndPoints, g_RndCount, g_TriLines, owners.data(), first, last, true, base,
                                      threads, at);
        }
        bytes = static_cast<size_t>(at - out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        cpu += BenchThreadCpuNow() - cpu0;
    }
    // On a loaded machine the thread's processor time says what the pass costs.
    state.counters["bytes_per_cpu_s"] = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / cpu;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["bytes_per_s"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StlFacetPass)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ObjColours(benchmark::State& state)
{
    RunWriter(state, "terrain.obj", [](const char* p) { return WriteObjFile(p, 0); });
}
BENCHMARK(BM_ObjColours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_DirectX(benchmark::State& state)
{
    RunWriter(state, "terrain.x", [](const char* p) { return WriteDirectXFile(p, 1.0); });
}
BENCHMARK(BM_DirectX)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
