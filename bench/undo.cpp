// Saving and restoring an undo step of 1,000,000 random points (64 MB through the
// packet writer into the private temporary folder), and the record vector's growth.

#include "app/DataStore.h"
#include "app/MemVector.h"
#include "app/UndoHistory.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times the save and the restore of one undo step over the global point array, and the growth of a
// record vector. MakePoints fills that array before either undo benchmark starts its loop. The
// save is timed from BeginStep to Clear, while the restore makes its step with the clock stopped
// and times Undo.
constexpr int32_t POINTS = 1000000;

// The global point array holding POINTS points; false when it cannot be had.
bool MakePoints()
{
    // Points start at index 1, so the two extra records leave room for index 0 and the end record;
    // a later benchmark refills the same array.
    if (g_RndCapacity < POINTS + 2) {
        if (ResizeRndArray(POINTS + 2) != 0) return false;
        g_RndCapacity = POINTS + 2;
    }
    for (int32_t i = 1; i <= POINTS; ++i) {
        ClearRndPoint(&g_RndPoints[i]);
        g_RndPoints[i].X = i * 0.5;
        g_RndPoints[i].Y = i * 0.25;
        g_RndPoints[i].Z = 100.0 + (i % 1000) * 0.01;
        std::snprintf(g_RndPoints[i].name, RND_NAME_BYTES, "P%d", i);
    }
    WriteRndEndRecord(g_RndPoints, POINTS);
    g_RndCount = POINTS;
    return true;
}

void BM_SaveMillionPoints(benchmark::State& state)
{
    if (!MakePoints()) {
        state.SkipWithError("no memory for the points");
        return;
    }
    CUndoHistory history;
    for (auto _ : state) {
        CUndoEntry* entry = history.BeginStep({UNDO_KIND_POINTS}, "bench");
        if (!history.SaveSnapshot(entry)) {
            state.SkipWithError("the snapshot was refused (disk room?)");
            break;
        }
        // Runs with the clock on, so the figure for a save includes dropping the step.
        history.Clear();
    }
    // 1,000,002 records of 64 bytes make 64,000,128 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * int64_t{POINTS + 2} * 64);
}

void BM_RestoreMillionPoints(benchmark::State& state)
{
    if (!MakePoints()) {
        state.SkipWithError("no memory for the points");
        return;
    }
    CUndoHistory history;
    for (auto _ : state) {
        state.PauseTiming();
        history.Clear();
        CUndoEntry* entry = history.BeginStep({UNDO_KIND_POINTS}, "bench");
        // Push is reached only after a good snapshot, and the test below skips Undo when either
        // failed.
        const bool saved = history.SaveSnapshot(entry) && history.Push(entry);
        state.ResumeTiming();
        if (!saved || !history.Undo()) {
            state.SkipWithError("the snapshot was refused or not restored");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t{POINTS + 2} * 64);
}

void BM_MemVectorGrowByTenThousand(benchmark::State& state)
{
    for (auto _ : state) {
        CMemVector v(64);
        // Twenty sizes, 10,000 to 200,000, on a vector made anew in each iteration.
        for (uint64_t n = 10000; n <= 200000; n += 10000) v.Resize(64, n);
        benchmark::DoNotOptimize(v.Block());
    }
}

} // namespace

BENCHMARK(BM_SaveMillionPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreMillionPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemVectorGrowByTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
