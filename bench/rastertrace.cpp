// The raster tracer: 500 steps along a long diagonal line of a 24000 x 24000
// one-bit image (the size of a scanned map sheet).

#include "BenchTerrain.h"
#include "background/RasterTracer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_Trace500Steps(benchmark::State& state)
{
    constexpr int N = 24000;
    const int stride = (N + 31) / 32 * 4;
    std::vector<uint8_t> image(static_cast<size_t>(stride) * N, 0);
    // A line three pixels thick from near (100, 100) rising one row in four columns.
    for (int x = 100; x < N - 100; ++x) {
        const int y = 100 + (x - 100) / 4;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int c = x + dx, r = y + dy;
                image[static_cast<size_t>(r) * stride + (c >> 3)] |= static_cast<uint8_t>(0x80u >> (c & 7));
            }
    }
    RasterTracer t;
    t.bits = image.data();
    t.width = t.height = N;
    t.stride = stride;
    t.bitsPerPixel = 1;
    t.lineBit = 1;
    t.SetCorners(0, N, N, N, 0, 0, N, 0);
    double best = 0;
    int32_t last = 0;
    for (auto _ : state) {
        t.ClearTrace();
        t.FindStartDirection(101, 100);
        const double t0 = BenchThreadCpuNow();
        last = t.TraceFromStart(true);
        const double s = BenchThreadCpuNow() - t0;
        best = best == 0 || s < best ? s : best;
        state.SetIterationTime(s);
    }
    state.counters["steps"] = last;
    state.counters["best_ms"] = best * 1000;
}

} // namespace

BENCHMARK(BM_Trace500Steps)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
