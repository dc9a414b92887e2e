// Tunnel development of 10,000,000 scan points on one thread: the continuous
// development along a bending 8001-entry axis (1 m between entries, the scan on
// a 5 m radius about it), the two-point cylinder, and beside them a plain pass
// reading X, Y and Z of every record as the floor any development stands on.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "tools/TunnelDevelop.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int32_t POINTS = 10000000;
constexpr int32_t ENTRIES = TUNNEL_AXIS_MAX;
constexpr double RADIUS = 5.0;

// An axis bending gently left and right, rising 1 in 100.
std::vector<stTunnelAxisEntry> MakeAxis()
{
    std::vector<stTunnelAxisEntry> axis(ENTRIES);
    double x = 0, y = 0, heading = 0;
    for (int32_t k = 0; k < ENTRIES; ++k) {
        axis[static_cast<size_t>(k)] = {x, y, 0.01 * k, 0, 0, 0, 0};
        heading = 0.4 * std::sin(k / 700.0);
        x += std::cos(heading);
        y += std::sin(heading);
    }
    return axis;
}

// The scan: points on the tunnel wall around the axis, in scan order.
const std::vector<stRndPoint>& Scan(const std::vector<stTunnelAxisEntry>& axis)
{
    static std::vector<stRndPoint> pts;
    if (!pts.empty()) return pts;
    pts.assign(static_cast<size_t>(POINTS) + 1, stRndPoint{});
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> t(0, 1), angle(-M_PI, M_PI);
    for (int32_t i = 1; i <= POINTS; ++i) {
        const double s = (ENTRIES - 1) * (static_cast<double>(i) / POINTS);
        const auto k = std::min<size_t>(static_cast<size_t>(s), ENTRIES - 2);
        const stTunnelAxisEntry& a = axis[k];
        const stTunnelAxisEntry& b = axis[k + 1];
        const double f = s - k, dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        const double w = angle(rng);
        stRndPoint& p = pts[static_cast<size_t>(i)];
        p.X = a.x + f * dx - RADIUS * std::sin(w) * dy / l;
        p.Y = a.y + f * dy + RADIUS * std::sin(w) * dx / l;
        p.Z = a.z + f * (b.z - a.z) + RADIUS * std::cos(w) + 0.01 * t(rng);
    }
    return pts;
}

void BM_TunnelDevelopments(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const auto axis = MakeAxis();
    const std::vector<stRndPoint>& scan = Scan(axis);
    std::vector<stRndPoint> work;
    double along = 0, cylinder = 0, read = 0, sum = 0;
    for (auto _ : state) {
        work = scan;
        double t0 = BenchThreadCpuNow();
        DevelopTunnelAlongAxis(work.data(), POINTS, axis.data(), ENTRIES, TUNNEL_DEFAULT_WIDTH, false);
        along = BenchThreadCpuNow() - t0;
        work = scan;
        const double p1[3] = {axis[0].x, axis[0].y, axis[0].z};
        const double p2[3] = {axis[ENTRIES - 1].x, axis[ENTRIES - 1].y, axis[ENTRIES - 1].z};
        t0 = BenchThreadCpuNow();
        DevelopTunnelCylinder(work.data(), POINTS, p1, p2, TUNNEL_DEFAULT_WIDTH, false);
        cylinder = BenchThreadCpuNow() - t0;
        t0 = BenchThreadCpuNow();
        sum = 0;
        for (int32_t i = 1; i <= POINTS; ++i) sum += work[static_cast<size_t>(i)].X + work[static_cast<size_t>(i)].Y + work[static_cast<size_t>(i)].Z;
        read = BenchThreadCpuNow() - t0;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["along_axis_s"] = along;
    state.counters["two_point_cylinder_s"] = cylinder;
    state.counters["read_xyz_s"] = read;
}

}  // namespace

BENCHMARK(BM_TunnelDevelopments)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
