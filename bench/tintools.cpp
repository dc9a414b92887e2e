// Seconds of the TIN tools on large data: the profile of a 1 km line across the
// 1,000,000-point terrain through the line grid against a plain scan of every
// line (same pieces), the crossings of a bridge over ground among 200,000
// selected points at 4 threads, and the automatic outline of 1,000,000
// survey-like points on one core, and a breakline across the terrain with no
// hole, with a small hole on its way, and with the holes inverted (every line
// marked but a small island) on one core; breaklines of 1, 2 and 5 segments at
// 100,000 and 1,000,000 points, plain and with the holes inverted; and, not
// timed, a record of the TIN several breaklines leave on a small terrain, to
// compare two builds; and the fingerprint of the ground (lines, positions and
// heights) that a result worked out on the TIN keeps, taken once per command
// that changes the ground.

#include "BenchTerrain.h"

#include "app/DataStore.h"
#include "app/GroundResults.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "platform/base/CString.h"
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
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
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

// The breakline's picks: the terrain points nearest to `corners` (plan positions).
void PickBenchCorners(const std::vector<std::pair<double, double>>& corners)
{
    g_PickList2[0] = static_cast<int32_t>(corners.size());
    for (size_t k = 0; k < corners.size(); ++k)
        g_PickList2[k + 1] = NearestBenchPoint(corners[k].first, corners[k].second);
}

// The breakline through `corners` (snapped to the nearest terrain points) with
// the rule; the picks it leaves are cleared by it.
stBreaklineResult BenchBreakline(const std::vector<std::pair<double, double>>& corners, int rule, double value)
{
    PickBenchCorners(corners);
    return MakeBreakline(rule, value, nullptr);
}

// The bench terrain of side x side points with holes at its middle: 0 none, 1 a
// hole of 20 m, 2 the holes inverted (an island of 40 m marked as a hole, then
// inverted as the command does it: every line's mark turned over and the TIN's
// inverted flag set).
bool LoadTerrainWithHoles(int side, int holes)
{
    if (!LoadBenchTerrain(side)) return false;
    const double mid = side / 2.0;
    if (holes == 1) {
        MarkBenchHole(mid - 10.0, mid + 10.0);
    } else if (holes == 2) {
        MarkBenchHole(mid - 20.0, mid + 20.0);
        InvertHoleMarks();
    }
    return true;
}

// A breakline of two segments (some 130 new points) across the middle of the
// terrain; range(0) the holes as LoadTerrainWithHoles takes them (the 20 m hole
// and the 40 m island lie on its way).
void BM_BreaklineAcrossHoles(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const int holes = static_cast<int>(state.range(0));
    double seconds = 0.0;
    stBreaklineResult result;
    for (auto _ : state) {
        if (!LoadTerrainWithHoles(BENCH_TERRAIN_SIDE, holes)) {
            state.SkipWithError("no terrain");
            return;
        }
        PickBenchCorners({{470.3, 490.2}, {530.2, 508.7}});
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

// A zigzag of `segments` segments of some 30 m from 70 m before the middle of
// the terrain, across the hole or island there.
std::vector<std::pair<double, double>> BenchZigzag(int side, int segments)
{
    std::vector<std::pair<double, double>> corners;
    const double mid = side / 2.0;
    for (int k = 0; k <= segments; ++k) corners.push_back({mid - 70.3 + 29.7 * k, mid + (k % 2 ? 9.2 : -8.9)});
    return corners;
}

// A breakline of range(1) segments on the terrain of range(0) x range(0) points;
// range(2) the holes as LoadTerrainWithHoles takes them.
void BM_BreaklineOfSegments(benchmark::State& state)
{
    const CBenchThreads threads(state, 1);
    const int side = static_cast<int>(state.range(0)), segments = static_cast<int>(state.range(1));
    const int holes = static_cast<int>(state.range(2));
    double seconds = 0.0;
    stBreaklineResult result;
    for (auto _ : state) {
        if (!LoadTerrainWithHoles(side, holes)) {
            state.SkipWithError("no terrain");
            return;
        }
        const auto corners = BenchZigzag(side, segments);
        const double t0 = BenchNow();
        result = BenchBreakline(corners, BREAKLINE_RULE_PROPORTIONAL, 0.0);
        seconds = BenchNow() - t0;
        state.SetIterationTime(seconds);
    }
    std::printf("breakline of %d segments on %d points (holes %d): %d new points (%d left over), %d failed, in %.3f "
                "s\n",
                segments, g_RndCount - result.added, holes, result.added, result.leftover, result.segmentsFailed,
                seconds);
    LoadBenchTerrain(BENCH_TERRAIN_SIDE);
}

// Not timed: several breaklines of several segments on a terrain of 3,600 points
// in each hole mode, and the TIN they leave written as text to the file named by
// TERRAVA_BREAKLINE_RECORD (when set): the results, the new points' heights,
// every line as its ends, its triangles' apexes and its mark, sorted. Two builds
// that triangulate alike write the same file.
void BM_BreaklineRecord(benchmark::State& state)
{
    const char* path = std::getenv("TERRAVA_BREAKLINE_RECORD");
    std::string text;
    for (auto _ : state) {
        text.clear();
        for (int holes = 0; holes <= 2; ++holes) {
            if (!LoadTerrainWithHoles(60, holes)) {
                state.SkipWithError("no terrain");
                return;
            }
            const int32_t before = g_RndCount;
            const std::vector<std::vector<std::pair<double, double>>> lines = {
                {{5.2, 30.1}, {22.7, 27.4}, {29.9, 35.3}, {41.1, 24.6}, {55.3, 33.2}},
                {{30.4, 4.1}, {27.3, 22.2}, {33.8, 31.7}, {28.1, 56.2}},
                {{12.1, 12.3}, {48.4, 47.9}, {50.2, 12.7}, {11.6, 49.5}},
                {{25.0, 25.0}, {35.0, 25.0}, {35.0, 35.0}, {25.0, 35.0}, {25.0, 25.0}},
            };
            const int rules[] = {BREAKLINE_RULE_PROPORTIONAL, BREAKLINE_RULE_TIN, BREAKLINE_RULE_TIN_PLUS,
                                 BREAKLINE_RULE_FIXED};
            for (size_t i = 0; i < lines.size(); ++i) {
                const stBreaklineResult r = BenchBreakline(lines[i], rules[i], 1.25);
                text += StringPrintf("holes %d line %zu: added %d leftover %d failed %d bad %d twoHeights %d\n", holes,
                                     i, r.added, r.leftover, r.segmentsFailed, r.badTriangles,
                                     r.crossingsAtTwoHeights);
            }
            for (int32_t k = before + 1; k <= g_RndCount; ++k) {
                const stRndPoint& p = g_RndPoints[k];
                text += StringPrintf("point %d %.6f %.6f %.6f %d\n", k, p.X, p.Y, p.Z, p.flag2);
            }
            std::vector<std::string> rows;
            for (int32_t i = 1; i <= g_TriLineCount; ++i) {
                const stTriLine& l = g_TriLines[i];
                auto abs = [](int32_t v) { return v == TRI_NO_SIDE ? v : std::abs(v); };
                const int32_t a = std::min(abs(l.start), abs(l.end)), b = std::max(abs(l.start), abs(l.end));
                const int32_t c = std::min(abs(l.left), abs(l.right)), d = std::max(abs(l.left), abs(l.right));
                const bool forward = a == abs(l.start);
                const int32_t left = forward ? l.left : l.right, right = forward ? l.right : l.left;
                rows.push_back(StringPrintf("line %d %d apexes %d %d marks %d %d %d %d flag %d", a, b, c, d,
                                            l.start < 0, l.end < 0, left < 0 && left != TRI_NO_SIDE,
                                            right < 0 && right != TRI_NO_SIDE, static_cast<int>(l.flag)));
            }
            std::sort(rows.begin(), rows.end());
            for (const std::string& row : rows) text += row + "\n";
            text += StringPrintf("holes %d: %d points %d lines, flag %d\n", holes, g_RndCount, g_TriLineCount,
                                 static_cast<int>(g_TriFlag));
        }
    }
    uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    std::printf("breakline record: %zu bytes, hash %016llx\n", text.size(), static_cast<unsigned long long>(hash));
    if (path) {
        if (FILE* f = std::fopen(path, "w")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    LoadBenchTerrain(BENCH_TERRAIN_SIDE);
}

// One GroundFingerprint of the 1,000,000-point terrain and its TIN: what a
// command that changed the ground costs once, for the note on the results of
// the ground before.
void BM_GroundFingerprint(benchmark::State& state)
{
    if (!MakeBenchTerrain()) {
        state.SkipWithError("no terrain");
        return;
    }
    uint64_t print = 0;
    for (auto _ : state) {
        print = GroundFingerprint();
        benchmark::DoNotOptimize(print);
    }
    state.counters["points"] = g_RndCount;
    state.counters["lines"] = g_TriLineCount;
}

} // namespace

BENCHMARK(BM_ProfileOfAKilometre)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeCrossings)->Arg(1)->Arg(4)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoOutlineOfAMillion)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BreaklineAcrossHoles)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreaklineOfSegments)
    ->ArgsProduct({{316, 1000}, {1, 2, 5}, {0, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundFingerprint)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreaklineRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
