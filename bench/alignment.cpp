// The station computation of a 50 km alignment with 50 clothoid curves at a 1 m
// pitch on one core (stations per second), and the station file written and
// read back (bytes per second are the file's bytes).

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/StationCalc.h"
#include "app/DataStore.h"
#include "platform/fs/FileStream.h"

#include "support/BenchTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <unistd.h>

namespace {

constexpr int kCurves = 50;
constexpr double kLeg = 980.0;          // metres between IPs
constexpr double kDeflection = 30.0;    // degrees, alternating right and left

std::string BenchPath()
{
    static const std::string path = "/tmp/terrava-bench-route-" + std::to_string(getpid()) + ".ALG";
    return path;
}

// BP, 50 IPs with R 500 and clothoids A 200 / 220, EP: about 50 km.
void MakeAlignment()
{
    double x = 0, y = 0, az = 0;
    g_IpCount = kCurves + 2;
    for (int32_t k = 1; k <= g_IpCount; ++k) {
        stIpPoint& p = g_IpPoints[k];
        p = stIpPoint{};
        std::snprintf(p.name, sizeof(p.name), "%s", k == 1 ? "BP" : k == g_IpCount ? "EP" : "IP");
        p.number = k == 1 || k == g_IpCount ? 0 : k - 1;
        p.x = x;
        p.y = y;
        if (k > 1 && k < g_IpCount) {
            p.radius = 500.0;
            p.a1 = 200.0;
            p.a2 = 220.0;
        }
        if (k > 1) az += (k % 2 ? 1.0 : -1.0) * kDeflection * std::numbers::pi / 180.0;
        x += kLeg * std::cos(az);
        y += kLeg * std::sin(az);
    }
    g_StationPitch[0] = 1.0;
    g_PlusStationCount = 0;
}

// The station file beside BenchPath() and its size.
std::string RsnPath()
{
    std::string rsn = BenchPath();
    rsn.replace(rsn.size() - 3, 3, "RSN");
    return rsn;
}

long FileBytes(const std::string& path)
{
    FILE* fp = kfopen(path.c_str(), "rb");
    if (!fp) return 0;
    std::fseek(fp, 0, SEEK_END);
    const long bytes = std::ftell(fp);
    std::fclose(fp);
    return bytes;
}

void BM_CalcAlignmentStations(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    MakeAlignment();
    for (auto _ : state) {
        CalcAlignmentStations();
        benchmark::DoNotOptimize(g_RsnStations);
    }
    state.counters["stations"] = g_RsnStationCount;
    state.counters["km"] = g_IpPoints[g_IpCount].chainage / 1000.0;
    state.SetItemsProcessed(state.iterations() * g_RsnStationCount);
}
BENCHMARK(BM_CalcAlignmentStations)->Unit(benchmark::kMillisecond);

void BM_WriteRsnFile(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    MakeAlignment();
    CalcAlignmentStations();
    for (auto _ : state) WriteRsnFile(BenchPath().c_str());
    state.SetBytesProcessed(state.iterations() * FileBytes(RsnPath()));
}
BENCHMARK(BM_WriteRsnFile)->Unit(benchmark::kMillisecond);

void BM_ReadRsnFile(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    MakeAlignment();
    CalcAlignmentStations();
    WriteRsnFile(BenchPath().c_str());
    const long bytes = FileBytes(RsnPath());
    for (auto _ : state) ReadRsnFile(BenchPath().c_str());
    state.SetBytesProcessed(state.iterations() * bytes);
    unlink(RsnPath().c_str());
}
BENCHMARK(BM_ReadRsnFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
