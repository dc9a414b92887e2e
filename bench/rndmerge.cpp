// The random-data merge's point classification against a 10,000-vertex outline
// (with GEOS's prepared covers as the reference when libgeos-dev is installed),
// and the fill passes of the point-colour image at 8192 x 8192.

#include "app/PolygonIndex.h"
#include "render/VertexColorImage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#if TERRAVA_BENCH_GEOS
#include "reference/GeosCovers.h"
#endif

namespace {

// The even vertex count lets the alternating 20-unit step in the outline carry on across the
// closing edge: vertex 9999 is odd and raised, vertex 0 is even and not.
constexpr int OUTLINE_VERTICES = 10000;
constexpr size_t POINTS = 2000000;
constexpr int IMAGE_SIDE = 8192;

struct Case {
    std::vector<double> xs, ys, px, py;
};

// Builds the outline and the points once, on the first call, and hands out the same object
// afterwards. Callers fetch it before their timing loop, so generation is not measured, and the
// fixed seed gives every run the same points.
const Case& MergeCase()
{
    static const Case c = [] {
        Case k;
        for (int i = 0; i < OUTLINE_VERTICES; ++i) {
            const double a = 2 * M_PI * i / OUTLINE_VERTICES;
            // The radius stays between 790 and 1230, since 1000 is varied by at most 150 + 60 and
            // odd vertices gain 20. The points are drawn from a square reaching 1250 each way
            // about the same centre, so they fall on both sides of the outline. At i = 0 the
            // radius is 1060 and the vertex is (6060, -3000).
            const double r = 1000.0 + 150.0 * std::sin(37 * a) + 60.0 * std::cos(11 * a) + (i % 2 ? 20.0 : 0.0);
            k.xs.push_back(5000 + r * std::cos(a));
            k.ys.push_back(-3000 + r * std::sin(a));
        }
        // The first vertex is repeated to close the ring, so 10,001 coordinate pairs describe
        // 10,000 edges.
        k.xs.push_back(k.xs.front());
        k.ys.push_back(k.ys.front());
        std::mt19937 rng(17);
        std::uniform_real_distribution<double> u(-1250, 1250);
        for (size_t i = 0; i < POINTS; ++i) {
            k.px.push_back(5000 + u(rng));
            k.py.push_back(-3000 + u(rng));
        }
        return k;
    }();
    return c;
}

// Builds the index anew on each call, so the time measured around it covers building as well as
// the queries. Results are bytes of 0 or 1, which the caller adds up to count covered points.
std::vector<uint8_t> OurCovers(const Case& c)
{
    CPolygonIndex index;
    index.Build(c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()));
    std::vector<uint8_t> covered(c.px.size());
    for (size_t k = 0; k < c.px.size(); ++k) covered[k] = !index.Outside(c.px[k], c.py[k]);
    return covered;
}

void BM_MergeClassify(benchmark::State& state)
{
    const Case& c = MergeCase();
    size_t inside = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> covered = OurCovers(c);
        // The count restarts with each iteration, so the counter reports one pass and not the sum
        // of three.
        inside = 0;
        for (uint8_t v : covered) inside += v;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
#if TERRAVA_BENCH_GEOS
    // The comparison runs after the timing loop and adds nothing to the measured time.
    const std::vector<uint8_t> theirs = GeosCovers(c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()), c.px, c.py);
    const std::vector<uint8_t> ours = OurCovers(c);
    size_t differ = 0;
    for (size_t k = 0; k < ours.size(); ++k) differ += ours[k] != theirs[k];
    state.counters["differ_from_geos"] = static_cast<double>(differ);
#endif
}
BENCHMARK(BM_MergeClassify)->Unit(benchmark::kMillisecond)->Iterations(3);

#if TERRAVA_BENCH_GEOS
// Uses the same outline and points as BM_MergeClassify, so the two times can be set side by side.
void BM_GeosPreparedCovers(benchmark::State& state)
{
    const Case& c = MergeCase();
    for (auto _ : state) {
        const std::vector<uint8_t> covered =
            GeosCovers(c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()), c.px, c.py);
        benchmark::DoNotOptimize(covered.data());
    }
}
BENCHMARK(BM_GeosPreparedCovers)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// One fill pass over an 8192 x 8192 image with a point in every 64th pixel:
// range(0) 1 simple, 0 high quality; range(1) threads.
void BM_VertexColorPass(benchmark::State& state)
{
    const bool simple = state.range(0) != 0;
    const int threads = static_cast<int>(state.range(1));
    const size_t n = static_cast<size_t>(IMAGE_SIDE) * IMAGE_SIDE;
    std::vector<uint32_t> pixels(n, 0x102030);
    std::vector<float> weights(simple ? 0 : n, 0.0f);
    std::mt19937 rng(3);
    for (size_t i = 0; i < n; i += 64) {
        // Picks one pixel in each run of 64: with i = 64 and a remainder of 5, pixel 69. The pixel
        // count, 67,108,864, is a multiple of 64, so the last run cannot pass the end of the
        // image, and 1,048,576 points are plotted.
        const size_t at = i + rng() % 64;
        // The mask keeps the random colour in the low 24 bits before the plotted flag is added.
        pixels[at] = (rng() & 0xFFFFFF) | VERTEX_IMAGE_PLOTTED;
        if (!simple) weights[at] = 1.0f;
    }
    for (auto _ : state)
        FillVertexColorPasses(pixels.data(), simple ? nullptr : weights.data(), IMAGE_SIDE, IMAGE_SIDE, 1, simple,
                              nullptr, threads);
    state.SetLabel(simple ? "simple" : "high quality");
}
// Wall time is used because the main thread's processor time would leave out work done on other
// threads.
BENCHMARK(BM_VertexColorPass)->Args({1, 1})->Args({0, 1})->Args({1, 4})->Args({0, 4})
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
