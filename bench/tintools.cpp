// Seconds of the TIN tools on large data: the profile of a 1 km line across the
// 1,000,000-point terrain through the line grid against a plain scan of every
// line (same pieces), the crossings of a bridge over ground among 200,000
// selected points at 4 threads, and the automatic outline of 1,000,000
// survey-like points on one core, and a breakline across the terrain with no
// hole, with a small hole on its way, and with the holes inverted (every line
// marked but a small island) on one core.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/PickLists.h"
#include "sections/LineProfile.h"
#include "tests/tin/TestTin.h"
#include "tin/AutoOutline.h"
#include "tin/Breaklines.h"
#include "tin/TinHoles.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinCrossings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr double LINE_FROM = 120.0, LINE_TO = 120.0 + 1000.0 / std::numbers::sqrt2;   // a 1 km diagonal

void BM_ProfileOfAKilometre(benchmark::State& state)
{
    if (!MakeBenchTerrain()) {
        state.SkipWithError("no terrain");
        return;
    }
    CTinLineGrid grid;
    const double built0 = BenchNow();
    if (!grid.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount)) {
        state.SkipWithError("no grid memory");
        return;
    }
    const double built = BenchNow() - built0;
    std::vector<stProfileSegment> plain, gridded;
    double scan = 0.0, fast = 0.0;
    for (auto _ : state) {
        const double t0 = BenchNow();
        const int32_t n = CollectTinProfileSegments(LINE_FROM, LINE_FROM, LINE_TO, LINE_TO, g_RndPoints, g_RndCount,
                                                    g_TriLines, g_TriLineCount, &plain);
        const double t1 = BenchNow();
        const int32_t m = CollectTinProfileSegments(LINE_FROM, LINE_FROM, LINE_TO, LINE_TO, g_RndPoints, g_RndCount,
                                                    g_TriLines, g_TriLineCount, &gridded, &grid);
        const double t2 = BenchNow();
        scan = t1 - t0;
        fast = t2 - t1;
        if (n != m || std::memcmp(plain.data(), gridded.data(), sizeof(stProfileSegment) * plain.size()) != 0)
            state.SkipWithError("the grid gave other pieces");
        state.SetIterationTime(fast);
    }
    std::printf("profile of 1 km: %zu pieces; plain scan %.4f s, through the grid %.5f s (%.0fx); grid built in %.3f s\n",
                plain.size() - 1, scan, fast, scan / fast, built);
}

// Ground of about 100,000 points and a bridge deck of about 100,000 points over
// it whose middle dips through the ground; the deck's lines negated, all
// selected.
TestTin BridgeOverGround()
{
    constexpr int GROUND = 316, DECK_X = 632, DECK_Y = 158;
    TestTin ground = JitteredGrid(GROUND, GROUND, 2.0, 0.4, 1, [](double x, double y) {
        return 0.5 * std::sin(x / 37.0) + 0.4 * std::cos(y / 23.0);
    });
    TestTin deck = JitteredGrid(DECK_X, DECK_Y, 1.0, 0.2, 2, [](double x, double) {
        return std::fabs(x - 316.0) / 40.0 - 2.0;
    }, 0.0, 240.0);
    const int32_t base = ground.PointCount();
    ground.lines.pop_back();
    for (size_t k = 1; k < deck.points.size(); ++k) ground.points.push_back(deck.points[k]);
    auto neg = [base](int32_t v) { return v == TRI_NO_SIDE ? v : -(v + base); };
    for (int32_t i = 1; i <= deck.LineCount(); ++i) {
        const stTriLine& l = deck.lines[i];
        ground.lines.push_back({neg(l.start), neg(l.end), neg(l.left), neg(l.right), 0});
    }
    ground.lines.push_back({TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, TRI_END_MARK, 0});
    for (size_t k = 1; k < ground.points.size(); ++k) ground.points[k].state = RND_STATE_MARKED;
    return ground;
}

void BM_BridgeCrossings(benchmark::State& state)
{
    static const TestTin tin = BridgeOverGround();
    std::vector<uint8_t> owners(tin.lines.size() + 16, 0);
    BuildLineTriangleIndex(tin.lines.data(), tin.LineCount(), tin.PointCount(), nullptr, nullptr, owners.data());
    const CBenchThreads threads(state, static_cast<int>(state.range(0)));
    std::vector<stCrossPoint> found;
    double seconds = 0.0;
    for (auto _ : state) {
        const double t0 = BenchNow();
        FindTinCrossings(tin.points.data(), tin.PointCount(), tin.lines.data(), tin.LineCount(), owners.data(), &found);
        seconds = BenchNow() - t0;
        state.SetIterationTime(seconds);
    }
    std::printf("crossings of %d selected points at %d threads: %zu crossings in %.3f s\n", tin.PointCount(),
                static_cast<int>(state.range(0)), found.size(), seconds);
}

// The terrain's points with three bays cut from its sides and a lake inside
// (excluded points), as a survey leaves them.
void BM_AutoOutlineOfAMillion(benchmark::State& state)
{
    if (!MakeBenchTerrain()) {
        state.SkipWithError("no terrain");
        return;
    }
    std::vector<stRndPoint> points(g_RndPoints, g_RndPoints + g_RndCount + 2);
    const int32_t n = g_RndCount;
    for (int32_t k = 1; k <= n; ++k) {
        stRndPoint& p = points[static_cast<size_t>(k)];
        const bool bay = (p.X > 300 && p.X < 400 && p.Y < 250) || (p.Y > 600 && p.Y < 640 && p.X > 700) ||
                         std::hypot(p.X - 1000.0, p.Y - 1000.0) < 200.0 || std::hypot(p.X - 500, p.Y - 500) < 60;
        p.flag1 = bay ? 1 : 0;
    }
    std::vector<int32_t> list(BND_LIST_ENTRIES + 2, 0);
    const CBenchThreads threads(state, 1);
    stAutoOutlineReport report;
    double seconds = 0.0;
    for (auto _ : state) {
        list[0] = 0;
        const double t0 = BenchNow();
        TraceAutoOutline(points.data(), n, list.data(), BND_LIST_ENTRIES, nullptr, 3.0, {}, &report);
        seconds = BenchNow() - t0;
        state.SetIterationTime(seconds);
    }
    std::printf("automatic outline of %d points: %d entries (end %d) in %.3f s\n", n, list[0],
                static_cast<int>(report.end), seconds);
}

// The terrain's point nearest to x, y.
int32_t NearestBenchPoint(double x, double y)
{
    int32_t best = 1;
    double bestD = HUGE_VAL;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        const double d = std::hypot(g_RndPoints[k].X - x, g_RndPoints[k].Y - y);
        if (d < bestD) bestD = d, best = k;
    }
    return best;
}

// The lines inside the square ring of corners lo, hi (terrain points) marked as
// hole lines.
void MarkBenchHole(double lo, double hi)
{
    const int32_t ring[4] = {NearestBenchPoint(lo, lo), NearestBenchPoint(hi, lo), NearestBenchPoint(hi, hi),
                             NearestBenchPoint(lo, hi)};
    g_PickList[0] = 4;
    for (int k = 0; k < 4; ++k) g_PickList[k + 1] = ring[k];
    g_PickList[5] = ring[0];
    g_PickList[6] = 0;
    MarkLinesInSelectionPolygon(5, 0);
    g_PickList[0] = 0;
}

// A breakline of two segments (some 130 new points) across the middle of the
// terrain; range(0): 0 no hole, 1 a 20 m hole on its way, 2 the holes inverted
// (every line marked but a 40 m island the line crosses).
void BM_BreaklineAcrossHoles(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const int holes = static_cast<int>(state.range(0));
    double seconds = 0.0;
    stBreaklineResult result;
    for (auto _ : state) {
        if (!LoadBenchTerrain(BENCH_TERRAIN_SIDE)) {
            state.SkipWithError("no terrain");
            return;
        }
        if (holes == 1) {
            MarkBenchHole(490.0, 510.0);
        } else if (holes == 2) {
            // The island as a hole, then every line's mark turned over.
            MarkBenchHole(480.0, 520.0);
            auto flip = [](int32_t v) { return v == TRI_NO_SIDE ? v : -v; };
            for (int32_t i = 1; i <= g_TriLineCount; ++i) {
                stTriLine& l = g_TriLines[i];
                l = {flip(l.start), flip(l.end), flip(l.left), flip(l.right), l.flag};
            }
        }
        g_PickList2[0] = 2;
        g_PickList2[1] = NearestBenchPoint(470.3, 490.2);
        g_PickList2[2] = NearestBenchPoint(530.2, 508.7);
        const double t0 = BenchNow();
        result = MakeBreakline(BREAKLINE_RULE_PROPORTIONAL, 0.0, nullptr);
        seconds = BenchNow() - t0;
        state.SetIterationTime(seconds);
    }
    int32_t marked = 0;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) marked += g_TriLines[i].start < 0 ? 1 : 0;
    std::printf("breakline (holes %d): %d new points (%d left over), %d failed, %d marked lines, in %.3f s; peak memory "
                "%ld KiB\n",
                holes, result.added, result.leftover, result.segmentsFailed, marked, seconds, BenchStatusKiB("VmHWM:"));
    // The next benchmark loads its own terrain.
    LoadBenchTerrain(BENCH_TERRAIN_SIDE);
}

} // namespace

BENCHMARK(BM_ProfileOfAKilometre)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeCrossings)->Arg(1)->Arg(4)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoOutlineOfAMillion)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BreaklineAcrossHoles)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
