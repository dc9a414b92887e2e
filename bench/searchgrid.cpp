// The TIN search grid over a TIN of about 1,000,000 points (a jittered 1000 x 1000
// grid, about 2,000,000 triangles): building it, heights at random plan points,
// heights along rows, the lower-surface query, and cutting along plan segments.

#include "app/DataStore.h"
#include "tin/TriMeshSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// 1000 cells need 1001 points along each axis, which makes 1,002,001 points and 2,000,000
// triangles.
constexpr int SIDE = 1000;            // cells along each axis
constexpr double SPACING = 2.0;       // metres between grid points
// Must stay a power of two: the query loops wrap their index with & (QUERIES - 1), which returns
// to 0 after the last query.
constexpr int QUERIES = 1 << 20;

// Points and lines are numbered from 1, so slot 0 of each vector is a placeholder. The lines also
// end with a marker record, which is why LineCount takes off two and PointCount one.
struct BenchTin {
    std::vector<stRndPoint> points;
    std::vector<stTriLine> lines;
    int64_t PointCount() const { return static_cast<int64_t>(points.size()) - 1; }
    int64_t LineCount() const { return static_cast<int64_t>(lines.size()) - 2; }
};

// Twice the signed area of the triangle, with X to the right and Y up: positive when c lies left
// of the direction a to b, negative when right, zero when the three are in line. For (0,0), (2,0),
// (2,2) it gives 4.
double Side(const stRndPoint& a, const stRndPoint& b, const stRndPoint& c)
{
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

// Points on a jittered grid, each cell split by a random diagonal; every side one
// line from the lower to the higher point number (border sides along their
// triangle), so each triangle lies on the right of at least one line.
const BenchTin& Tin()
{
    static const BenchTin tin = [] {
        BenchTin t;
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        t.points.resize(1);
        for (int i = 0; i <= SIDE; ++i) {
            for (int j = 0; j <= SIDE; ++j) {
                stRndPoint p{};
                // Border points are not moved, so the outline is an exact rectangle and random
                // queries within it stay on the TIN. Inner points move by at most 0.3 m on each
                // axis against a spacing of 2 m, which keeps each cell convex, so either diagonal
                // splits it into two proper triangles.
                const bool inner = i > 0 && i < SIDE && j > 0 && j < SIDE;
                p.X = 30000.0 + i * SPACING + (inner ? jitter(rng) : 0.0);
                p.Y = -12000.0 + j * SPACING + (inner ? jitter(rng) : 0.0);
                p.Z = 100.0 + 5.0 * std::sin(i * 0.05) + 3.0 * std::cos(j * 0.03);
                t.points.push_back(p);
            }
        }
        // Directed sides (a, b, apex) of every triangle in TIN order.
        struct HalfSide {
            int32_t lo, hi, a, b, apex;
        };
        std::vector<HalfSide> halves;
        halves.reserve(6ull * SIDE * SIDE);
        // Must follow the order in which the points were pushed, j running fastest: (0,0) is 1,
        // (1,0) is 1002 and (1000,1000) is 1,002,001.
        auto id = [](int i, int j) { return static_cast<int32_t>(i * (SIDE + 1) + j + 1); };
        auto add = [&](int32_t a, int32_t b, int32_t c) {
            // Swapping two corners makes a counterclockwise triangle clockwise, so the apex lies
            // to the right of each directed side. The left and right assignment below depends on
            // this.
            if (Side(t.points[a], t.points[b], t.points[c]) > 0.0) std::swap(a, b);
            const int32_t v[3] = {a, b, c};
            for (int k = 0; k < 3; ++k) {
                const int32_t p = v[k], q = v[(k + 1) % 3];
                halves.push_back({std::min(p, q), std::max(p, q), p, q, v[(k + 2) % 3]});
            }
        };
        for (int i = 0; i < SIDE; ++i) {
            for (int j = 0; j < SIDE; ++j) {
                // The corners go round the cell, so a-c and b-d are its two diagonals.
                const int32_t a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
                if (rng() & 1) {
                    add(a, b, c);
                    add(a, c, d);
                } else {
                    add(a, b, d);
                    add(b, c, d);
                }
            }
        }
        // Brings the two records of a shared side next to each other. Their order within the pair
        // does not matter, since the merge below looks at each record's direction.
        std::sort(halves.begin(), halves.end(),
                  [](const HalfSide& x, const HalfSide& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
        t.lines.resize(1);
        for (size_t k = 0; k < halves.size();) {
            const HalfSide& h = halves[k];
            if (k + 1 < halves.size() && halves[k + 1].lo == h.lo && halves[k + 1].hi == h.hi) {
                stTriLine l{h.lo, h.hi, TRI_NO_SIDE, 0, 0};
                // Neighbouring clockwise triangles run along their shared side in opposite
                // directions. The record starting at lo has its triangle on the right, the other
                // on the left: for side 5-9, the record 5 to 9 with apex 12 sets right = 12, and 9
                // to 5 with apex 3 sets left = 3.
                for (const HalfSide* s : {&halves[k], &halves[k + 1]}) (s->a == h.lo ? l.right : l.left) = s->apex;
                t.lines.push_back(l);
                k += 2;
            } else {
                // A side without a partner is on the border. It keeps its triangle's direction,
                // even from the higher number to the lower, so that the apex is on the right and
                // the left stays empty.
                t.lines.push_back(stTriLine{h.a, h.b, TRI_NO_SIDE, h.apex, 0});
                k += 1;
            }
        }
        // Closes the list after its 3,002,000 real lines: 2,002,000 cell sides and 1,000,000
        // diagonals.
        t.lines.push_back(stTriLine{TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});
        return t;
    }();
    return tin;
}

// Builds the shared grid on first use. The query benchmarks call it before their loops, so the
// build is not in their times, and the point and line arrays are static and remain in place while
// it is used.
const CTriMeshSearchODN& Grid()
{
    static CTriMeshSearchODN grid;
    if (!grid.IsBuilt()) {
        const BenchTin& t = Tin();
        grid.BuildGrid(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount());
    }
    return grid;
}

// The fixed seed returns the same list on every call, so the benchmarks that use it query the same
// places in the same order.
std::vector<std::pair<double, double>> RandomPlanPoints()
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(30000.0, 30000.0 + SIDE * SPACING);
    std::uniform_real_distribution<double> y(-12000.0, -12000.0 + SIDE * SPACING);
    std::vector<std::pair<double, double>> q(QUERIES);
    for (auto& p : q) p = {x(rng), y(rng)};
    return q;
}

void BM_BuildGrid(benchmark::State& state)
{
    const BenchTin& t = Tin();
    for (auto _ : state) {
        // A new grid in each iteration makes every build start from nothing; its destruction falls
        // within the measured time too.
        CTriMeshSearch grid;
        if (grid.BuildGrid(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()) != 0) {
            // SkipWithError only marks the run as failed, so the loop has to be left explicitly.
            state.SkipWithError("no memory for the grid");
            break;
        }
        benchmark::DoNotOptimize(grid.IsBuilt());
    }
    state.counters["points"] = static_cast<double>(t.PointCount());
    state.counters["lines"] = static_cast<double>(t.LineCount());
}
BENCHMARK(BM_BuildGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindZRandom(benchmark::State& state)
{
    const CTriMeshSearch& grid = Grid();
    const auto q = RandomPlanPoints();
    size_t k = 0;
    int64_t found = 0;
    for (auto _ : state) {
        double z;
        found += grid.FindZ(q[k].first, q[k].second, &z) != 0;
        k = (k + 1) & (QUERIES - 1);
    }
    state.SetItemsProcessed(state.iterations());
    // Averaged over the iterations, this is the share of queries that found a height; 1 means all
    // of them did.
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindZRandom);

void BM_FindZInRangeRandom(benchmark::State& state)
{
    const CTriMeshSearch& grid = Grid();
    const auto q = RandomPlanPoints();
    size_t k = 0;
    for (auto _ : state) {
        double z;
        benchmark::DoNotOptimize(grid.FindZInRange(q[k].first, q[k].second, &z));
        k = (k + 1) & (QUERIES - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindZInRangeRandom);

// Heights every 0.25 m along rows of constant X, as a mesh or a picture asks.
void BM_FindZRows(benchmark::State& state)
{
    const CTriMeshSearch& grid = Grid();
    const double y0 = -12000.0, y1 = -12000.0 + SIDE * SPACING;
    double x = 30001.3, y = y0;
    for (auto _ : state) {
        double z;
        benchmark::DoNotOptimize(grid.FindZ(x, y, &z));
        y += 0.25;
        // A row is 2000 m, or 8000 queries, long. The next lies 7.1 m further on, and after 282
        // rows the walk starts again at the first.
        if (y >= y1) {
            y = y0;
            x += 7.1;
            if (x >= 30000.0 + SIDE * SPACING) x = 30001.3;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindZRows);

// Section lines of 60 m at random places and directions, every stretch counted.
void BM_IntersectSegment(benchmark::State& state)
{
    const CTriMeshSearchODN& grid = Grid();
    const auto q = RandomPlanPoints();
    // The size is tied to the limit of 4096 passed to IntersectSegment below; change the two
    // together.
    std::vector<double> buffer(8 * 4096);
    size_t k = 0;
    int64_t stretches = 0;
    for (auto _ : state) {
        const double a = k * 0.7;
        // Starting points are held 100 m inside the border, so a 60 m segment cannot leave the
        // terrain in any direction. A start at X = 30020 moves to 30100, and its end is no lower
        // than 30040.
        const double x = std::clamp(q[k].first, 30100.0, 31900.0), y = std::clamp(q[k].second, -11900.0, -10100.0);
        stretches += grid.IntersectSegment(x, y, x + 60.0 * std::cos(a), y + 60.0 * std::sin(a), buffer.data(), 4096,
                                           1, 1, 0.001, 0);
        k = (k + 1) & (QUERIES - 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["stretches"] =
        benchmark::Counter(static_cast<double>(stretches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IntersectSegment);

} // namespace

BENCHMARK_MAIN();
