// Throughput of the CP932 conversions used at every file-name and widget edge.

#include "platform/text/Cp932.h"

#include <benchmark/benchmark.h>

static void BM_Cp932ToUtf8(benchmark::State& state)
{
    const std::string text = "測点名ソフト表示 12345.678 ①～";
    for (auto _ : state) benchmark::DoNotOptimize(Cp932ToUtf8(text));
}
BENCHMARK(BM_Cp932ToUtf8);

BENCHMARK_MAIN();
