// Width stakes moved out to the outline: 50,000 stations across a 100,000-point
// wavy ring, by the edge grid and by a plain scan of every edge (timed on every
// 50th station and scaled; the stakes of those stations are compared). Also
// the cell texts of the station list for 50,000 stations (what the list writes
// at opening) and a paste of 10,000 station lines.

#include "alignment/AlignmentRecords.h"
#include "alignment/StationEdits.h"
#include "alignment/WidthStakes.h"
#include "app/DataStore.h"
#include "BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kStations = 50000;
constexpr int kOutline = 100000;

struct Scene {
    CStakeOutline outline;
    std::vector<stRsnStation> copy;
};

// A ring of radius about 5 km with waves, and stations on a line through it,
// stakes 30 m either side across the line.
const Scene& GetScene()
{
    static Scene scene = [] {
        Scene s;
        std::vector<double> xs(kOutline), ys(kOutline);
        for (int k = 0; k < kOutline; ++k) {
            const double a = 2 * std::numbers::pi * k / kOutline;
            const double r = 5000 + 300 * std::sin(41 * a) + 40 * std::sin(977 * a);
            xs[static_cast<size_t>(k)] = r * std::cos(a);
            ys[static_cast<size_t>(k)] = r * std::sin(a);
        }
        s.outline.Build(xs.data(), ys.data(), kOutline);
        s.copy.resize(kStations);
        for (int k = 0; k < kStations; ++k) {
            stRsnStation& st = s.copy[static_cast<size_t>(k)];
            std::memset(&st, 0, sizeof st);
            const double t = -4000 + 8000.0 * k / kStations;
            st.chainage = t + 4000;
            st.x = t;
            st.y = 0.3 * t;
            const double nx = -0.3 / std::hypot(1, 0.3), ny = 1 / std::hypot(1, 0.3);
            st.leftX = st.x - 30 * nx;
            st.leftY = st.y - 30 * ny;
            st.rightX = st.x + 30 * nx;
            st.rightY = st.y + 30 * ny;
        }
        return s;
    }();
    return scene;
}

void BM_WidthStakesToOutline(benchmark::State& state)
{
    const Scene& s = GetScene();
    std::vector<stRsnStation> out(kStations + 1);
    stWidthStakeOptions options;
    options.outline = true;
    for (auto _ : state) {
        ApplyWidthStakeChange(s.copy, {}, options, s.outline, out.data(), kStations);
        benchmark::DoNotOptimize(out.data());
    }
    // The plain scan of every edge on every 50th station, and the same stakes.
    double minX, minY, maxX, maxY;
    s.outline.Box(&minX, &minY, &maxX, &maxY);
    const double ray = 2 * std::hypot(maxX - minX, maxY - minY);
    int differ = 0, sampled = 0;
    const double t0 = BenchNow();
    for (int k = 0; k < kStations; k += 50) {
        const stRsnStation& st = s.copy[static_cast<size_t>(k)];
        for (int side = 0; side < 2; ++side) {
            const double px = side ? st.rightX : st.leftX, py = side ? st.rightY : st.leftY;
            const double len = std::hypot(px - st.x, py - st.y);
            double x = px, y = py;
            s.outline.NearestCrossingAllEdges(st.x, st.y, st.x + (px - st.x) / len * ray,
                                              st.y + (py - st.y) / len * ray, &x, &y);
            const double gx = side ? out[static_cast<size_t>(k) + 1].rightX : out[static_cast<size_t>(k) + 1].leftX;
            const double gy = side ? out[static_cast<size_t>(k) + 1].rightY : out[static_cast<size_t>(k) + 1].leftY;
            differ += gx != x || gy != y;
        }
        ++sampled;
    }
    const double plain =
        (BenchNow() - t0) * kStations / sampled;
    state.counters["plain_scan_s_scaled"] = plain;
    state.counters["stakes_differing"] = differ;
    std::printf("plain all-edges scan, scaled to %d stations: %.2f s; stakes differing on %d sampled stations: %d\n",
                kStations, plain, sampled, differ);
}
BENCHMARK(BM_WidthStakesToOutline)->Unit(benchmark::kMillisecond);

void FillStations()
{
    const Scene& s = GetScene();
    g_RsnStationCount = 0;
    ReserveRouteStations(kStations);
    for (int k = 0; k < kStations; ++k) g_RsnStations[++g_RsnStationCount] = s.copy[static_cast<size_t>(k)];
}

void BM_StationListTexts(benchmark::State& state)
{
    FillStations();
    for (auto _ : state) {
        size_t bytes = 0;
        for (int32_t n = 1; n <= g_RsnStationCount; ++n)
            for (int c = 0; c < STATION_COLUMNS; ++c) bytes += StationCellText(n, c).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_StationListTexts)->Unit(benchmark::kMillisecond);

void BM_PasteStations(benchmark::State& state)
{
    std::string text;
    char line[200];
    for (int k = 0; k < 10000; ++k) {
        std::snprintf(line, sizeof line, "NO%d\t%.5f\t%.5f\t%.5f\t%.5f\t%.5f\t%.5f\t%.5f\n", k, k * 20.0, 1000.0 + k,
                      2000.0 - k, 990.0 + k, 2000.0 - k, 1010.0 + k, 2000.0 - k);
        text += line;
    }
    for (auto _ : state) {
        g_RsnStationCount = 0;
        int added = 0, bad = 0;
        PasteStations(text, &added, &bad);
        benchmark::DoNotOptimize(added);
    }
}
BENCHMARK(BM_PasteStations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
