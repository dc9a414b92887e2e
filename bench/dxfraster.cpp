// The background drawing drawn into the 24000 x 24000 one-bit picture: a store
// of 1,000,000 records (contour-like polylines of 1-3 m steps over 2 km).

#include "dxf/DxfRaster.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t RECORDS = 1000000;
constexpr int32_t WIDTH = 24000;

const std::vector<stDxfVertex>& Store()
{
    static const std::vector<stDxfVertex> v = [] {
        // Element 0 is an unused placeholder, as the records count from 1; the vector ends up with
        // RECORDS + 1 elements.
        std::vector<stDxfVertex> s(1);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> stepLen(1, 3), turn(-0.2, 0.2), unit(-1000, 1000);
        double x = 0, y = 0, heading = 0;
        for (int32_t i = 0; i < RECORDS; ++i) {
            stDxfVertex r{};
            // A new polyline starts every 1000 records, making 1000 of them, each from a random
            // place within 1000 of the origin on both axes. The heading carries over from the one
            // before.
            r.kind = i % 1000 == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
            if (r.kind == DXF_KIND_FIRST) x = unit(rng), y = unit(rng);
            r.X = x, r.Y = y, r.colour = i % 16;
            s.push_back(r);
            heading += turn(rng);
            const double step = stepLen(rng);
            x += step * std::cos(heading), y += step * std::sin(heading);
        }
        return s;
    }();
    return v;
}

void BM_OneBitPicture(benchmark::State& state)
{
    const auto& v = Store();
    stDxfRasterSpec spec;
    spec.width = WIDTH;
    spec.oneBit = true;
    // Eight pixels to a byte: 24000 / 8 = 3000 bytes a row, and 72,000,000 for the picture.
    spec.stride = WIDTH / 8;
    spec.size = 2200;
    spec.thick = state.range(0) != 0;
    std::vector<uint8_t> pixels(static_cast<size_t>(spec.stride) * WIDTH);
    for (auto _ : state) {
        // Clearing the picture is inside the timed loop, so its cost is in the figure.
        std::memset(pixels.data(), 0, pixels.size());
        RasterizeDxf(v.data(), RECORDS, spec, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}
// Argument 0 draws with thick off, 1 with it on.
BENCHMARK(BM_OneBitPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
