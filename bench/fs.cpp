// Throughput of kfopen's text mode (CR LF translation over a cookie stream)
// against a plain binary stream, on a point file of 200,000 lines.

#include "platform/fs/FileStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Each worker function takes the mode string, so the text and binary variants run identical code
// and differ only in how kfopen opens the file. The read side makes its file once before the timed
// loop and reopens it per iteration, while the write side rewrites its file in every iteration.
// The process id in the paths keeps concurrent runs apart.
std::string MakePointFile()
{
    std::string path = "/tmp/terrava-bench-" + std::to_string(getpid()) + ".txt";
    FILE* fp = kfopen(path.c_str(), "wt");
    for (int i = 0; i < 200000; ++i) fprintf(fp, "%d,%.3f,%.3f,%.3f\n", i, i * 0.5, i * 0.25, 12.5);
    fclose(fp);
    return path;
}

void ReadLines(benchmark::State& state, const char* mode)
{
    const std::string path = MakePointFile();
    // The longest line, "199999,99999.500,49999.750,12.500", is 33 characters plus its line end,
    // so one fgets call takes one whole line and n counts lines.
    char line[256];
    for (auto _ : state) {
        FILE* fp = kfopen(path.c_str(), mode);
        size_t n = 0;
        while (fgets(line, sizeof(line), fp)) ++n;
        fclose(fp);
        benchmark::DoNotOptimize(n);
    }
    unlink(path.c_str());
}

void BM_ReadTextLines(benchmark::State& state) { ReadLines(state, "rt"); }
void BM_ReadBinaryLines(benchmark::State& state) { ReadLines(state, "rb"); }

void WriteLines(benchmark::State& state, const char* mode)
{
    const std::string path = "/tmp/terrava-bench-w-" + std::to_string(getpid()) + ".txt";
    for (auto _ : state) {
        FILE* fp = kfopen(path.c_str(), mode);
        for (int i = 0; i < 200000; ++i) fprintf(fp, "%d,%.3f\n", i, i * 0.5);
        // Closing inside the loop makes the flush of buffered output part of the measured time.
        fclose(fp);
    }
    unlink(path.c_str());
}

void BM_WriteTextLines(benchmark::State& state) { WriteLines(state, "wt"); }
void BM_WriteBinaryLines(benchmark::State& state) { WriteLines(state, "wb"); }

} // namespace

BENCHMARK(BM_ReadTextLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinaryLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTextLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBinaryLines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
