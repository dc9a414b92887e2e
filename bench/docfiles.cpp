// Throughput of the random-point file on one core: writing 2,000,000 points
// through the document's archive and reading them back through kfopen's text
// mode, with and without the whole document load (check pass, companions).
// Bytes per second are the file's bytes.

#include "app/DocumentFiles.h"

#include "app/StartValues.h"
#include "platform/afx/Afx.h"
#include "platform/fs/FileStream.h"

#include "support/BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t kPoints = 2000000;

// The process id in the name keeps two runs at the same time from writing to one file. The string
// is built at the first call and stays the same for the whole run.
std::string BenchPath()
{
    static const std::string path = "/tmp/terrava-bench-points-" + std::to_string(getpid()) + ".RND";
    return path;
}

// A survey-like point set: plane coordinates of a site, elevations, short names.
void MakePoints()
{
    // Fills the shared document store once per process, so each benchmark can call this first and
    // run alone under a filter.
    static bool made = false;
    if (made) return;
    made = true;
    // Records count from 1, so points 1 to 2,000,000 are used, and the capacity leaves 100 more
    // beyond the count.
    g_RndCapacity = kPoints + 100;
    g_TriLineCapacity = 10;
    InitDocumentData();
    // The fixed seed gives the same points in each run, so the file size and the figures can be
    // compared between runs. X falls between -170000 and -70000, Y between -15000 and 85000.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> xy(-50000.0, 50000.0), z(-10.0, 900.0);
    for (int32_t i = 1; i <= kPoints; ++i) {
        stRndPoint& p = g_RndPoints[i];
        ClearRndPoint(&p);
        p.X = -120000.0 + xy(rng);
        p.Y = 35000.0 + xy(rng);
        p.Z = z(rng);
        std::snprintf(p.name, RND_NAME_BYTES, "P%d", i);
        // Every 97th point carries the flag: 97, 194 and so on.
        p.flag1 = static_cast<int16_t>(i % 97 == 0);
    }
    g_RndCount = kPoints;
    WriteRndEndRecord(g_RndPoints, kPoints);
    g_RndValid = -1;
}

// The throughput figure, and the file goes.
void Finish(benchmark::State& state, int64_t bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    unlink(BenchPath().c_str());
}

// Returns the file's length, or 0 when WriteRndFile gives anything but its success value of -1.
int64_t WriteBenchFile()
{
    CFile file;
    file.Open(BenchPath().c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    if (WriteRndFile(ar) != -1) return 0;
    const int64_t bytes = static_cast<int64_t>(file.GetLength());
    file.Close();
    return bytes;
}

void BM_WriteRndFile(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    MakePoints();
    int64_t bytes = 0;
    // Opening, creating and closing the file are part of the timed pass. Each pass replaces the
    // file of the one before, so one file remains for Finish to remove.
    for (auto _ : state) bytes = WriteBenchFile();
    if (bytes == 0) state.SkipWithError("the write failed");
    Finish(state, bytes);
}

void BM_ReadRndText(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    MakePoints();
    // Written before the loop, so that only reading is timed.
    const int64_t bytes = WriteBenchFile();
    for (auto _ : state) {
        FILE* fp = kfopen(BenchPath().c_str(), "rt");
        stRndReadCount pair;
        int32_t zone = 0;
        // Reads over the generated points from record 1 on. The limit stays RND_READ_HEADROOM
        // records below the capacity.
        const bool whole = ReadRndText(fp, &pair, &zone, g_RndCapacity - RND_READ_HEADROOM, &g_RndPoints[1]);
        std::fclose(fp);
        if (!whole || pair.count != kPoints) state.SkipWithError("the read failed");
    }
    Finish(state, bytes);
}

void BM_LoadRndDocument(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    MakePoints();
    const int64_t bytes = WriteBenchFile();
    for (auto _ : state) {
        // The load takes no path argument; the file is named through this global.
        std::snprintf(g_DataFilePath, MAX_PATH, "%s", BenchPath().c_str());
        if (LoadRndDocument() != -1 || g_RndCount != kPoints) state.SkipWithError("the load failed");
    }
    Finish(state, bytes);
}

} // namespace

BENCHMARK(BM_WriteRndFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadRndText)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRndDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
