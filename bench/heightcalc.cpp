// Heights at 1,000,000 random listed coordinates on the 1,000,000-point terrain
// read from its files: loading the reference, reading the list, the grid search
// on 1 and 4 threads, and writing the comma-separated output. The run prints the
// load, search and write times once.

#include "BenchTerrain.h"
#include "app/DataStore.h"
#include "mesh/HeightCalc.h"
#include "platform/fs/FileStream.h"
#include "tin/TriMeshSearch.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Files() makes the reference and the coordinate list once per process, and both benchmarks read
// those files back. The first benchmark runs the whole chain and times each stage by resetting t0
// between them: load, list, grid, ordering with search, output. The second keeps the loaded data
// in statics and times ordering and search for a given thread count. Later stages depend on
// earlier ones, so a failed load or list read ends the whole-chain run with an error.
constexpr int COORDINATES = 1000000;

struct stHeightBench {
    std::string refPath, listPath, outPath;
    bool ready = false;
};

const stHeightBench& Files()
{
    // The static initialiser runs once, and its outcome is kept even on failure: every early
    // return leaves ready false, which the callers check before they open anything.
    static const stHeightBench files = [] {
        stHeightBench f;
        const std::string stem = "/tmp/terrava-bench-heights-" + std::to_string(getpid());
        f.refPath = stem + ".RND";
        f.listPath = stem + "-list.csv";
        f.outPath = stem + "-out.csv";
        if (!MakeBenchTerrain() || !WriteBenchTerrain(f.refPath)) return f;
        // Points are numbered from 1 to g_RndCount, so the extent starts from point 1 and the loop
        // goes on from 2.
        double minX = g_RndPoints[1].X, maxX = minX, minY = g_RndPoints[1].Y, maxY = minY;
        for (int32_t i = 2; i <= g_RndCount; ++i) {
            minX = std::min(minX, g_RndPoints[i].X);
            maxX = std::max(maxX, g_RndPoints[i].X);
            minY = std::min(minY, g_RndPoints[i].Y);
            maxY = std::max(maxY, g_RndPoints[i].Y);
        }
        FILE* fp = kfopen(f.listPath.c_str(), "wt");
        if (!fp) return f;
        // The fixed seed gives the same coordinate sequence for the same extent, which keeps runs
        // comparable.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> ux(minX, maxX), uy(minY, maxY);
        for (int i = 0; i < COORDINATES; ++i) std::fprintf(fp, "%.3f,%.3f,C%d\n", ux(rng), uy(rng), i);
        // Buffered text may reach the disk only at the close, so a failed close also means the
        // list is not ready.
        f.ready = std::fclose(fp) == 0;
        return f;
    }();
    return files;
}

void ReportOnce(double load, double read, double build, double ordering, double search, double write)
{
    static bool told = false;
    if (told) return;
    told = true;
    std::printf("heights: reference load %.3f s, list read %.3f s, grid build %.3f s, "
                "search %.3f s (%.0f coordinates/s on 4 threads; the ordering %.3f s of it), write %.3f s\n",
                load, read, build, search, COORDINATES / search, ordering, write);
}

void BM_HeightCalcWhole(benchmark::State& state)
{
    const stHeightBench& f = Files();
    if (!f.ready) {
        state.SkipWithError("terrain files not made");
        return;
    }
    for (auto _ : state) {
        double t0 = BenchNow();
        // Declared inside the loop so that each iteration loads into an empty reference.
        stHeightReference ref;
        if (LoadHeightReference(f.refPath.c_str(), &ref).code != HEIGHT_LOAD_OK) {
            state.SkipWithError("reference not loaded");
            return;
        }
        const double load = BenchNow() - t0;
        t0 = BenchNow();
        std::vector<stHeightCalcPoint> pts;
        stFileCheck check;
        FILE* in = kfopen(f.listPath.c_str(), "rt");
        const bool read = in && ReadHeightCalcInput(in, false, &pts, &check);
        // Closes the list whether or not the read succeeded; only a failed open leaves nothing to
        // close.
        if (in) std::fclose(in);
        if (!read) {
            state.SkipWithError("list not read");
            return;
        }
        const double readTime = BenchNow() - t0;
        t0 = BenchNow();
        CTriMeshSearch grid;
        grid.BuildGrid(ref.points.data(), ref.pointCount, ref.lines.data(), ref.lineCount);
        const double build = BenchNow() - t0;
        // t0 is not reset after the ordering, so search covers both steps: 0.1 s of ordering and
        // 0.4 s of searching give 0.5 s, or 2,000,000 coordinates/s.
        t0 = BenchNow();
        const std::vector<int32_t> order = HeightCalcSpatialOrder(pts.data(), static_cast<int64_t>(pts.size()));
        const double ordering = BenchNow() - t0;
        HeightCalcSearchBody(grid, pts.data(), order.data(), 0, static_cast<int64_t>(pts.size()), 4);
        const double search = BenchNow() - t0;
        t0 = BenchNow();
        FILE* out = kfopen(f.outPath.c_str(), "wt");
        if (out) {
            // Points without the computed flag get no line, so the output can be shorter than the
            // list.
            for (const stHeightCalcPoint& p : pts)
                if (p.computed) std::fputs(FormatHeightCalcLine(p, false).c_str(), out);
            std::fclose(out);
        }
        const double write = BenchNow() - t0;
        ReportOnce(load, readTime, build, ordering, search, write);
        state.counters["search_coords_per_s"] = COORDINATES / search;
    }
}
// Wall time is reported because the search spreads over several threads, which the main thread's
// CPU time would not show.
BENCHMARK(BM_HeightCalcWhole)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The search alone, on 1 and 4 threads.
void BM_HeightCalcSearch(benchmark::State& state)
{
    const stHeightBench& f = Files();
    // The library may call this function several times while it settles on an iteration count, and
    // once more per thread argument; the statics spare every later call the file reads.
    static stHeightReference ref;
    static std::vector<stHeightCalcPoint> pts;
    // A point count of 0 means not loaded yet, so the load runs only then.
    if (!f.ready || (ref.pointCount == 0 && LoadHeightReference(f.refPath.c_str(), &ref).code != HEIGHT_LOAD_OK)) {
        state.SkipWithError("reference not loaded");
        return;
    }
    if (pts.empty()) {
        stFileCheck check;
        FILE* in = kfopen(f.listPath.c_str(), "rt");
        if (in) {
            ReadHeightCalcInput(in, false, &pts, &check);
            std::fclose(in);
        }
    }
    // The grid is rebuilt on each call, but before the timed loop, so its cost stays out of the
    // search figure.
    CTriMeshSearch grid;
    grid.BuildGrid(ref.points.data(), ref.pointCount, ref.lines.data(), ref.lineCount);
    // The order is part of each search: the run makes it for every list.
    for (auto _ : state) {
        const std::vector<int32_t> order = HeightCalcSpatialOrder(pts.data(), static_cast<int64_t>(pts.size()));
        HeightCalcSearchBody(grid, pts.data(), order.data(), 0, static_cast<int64_t>(pts.size()),
                             static_cast<int>(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_HeightCalcSearch)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

BENCHMARK_MAIN();
