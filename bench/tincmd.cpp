// Seconds of the TIN commands on a million uniform random points in a square
// outline: the bad-triangle check over the whole TIN, a partial recalculation
// inside a square of about 1 % of the area (its lines marked first, as the
// partial TIN tool does) merged back into the TIN, and the whole calculation
// that keeps the TIN (every line inside the outline made again and merged).

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "app/PickLists.h"
#include "tin/LineTriangleIndex.h"
#include "tin/Tin.h"
#include "tin/TinCheck.h"
#include "tin/TinHoles.h"
#include "tin/TinMerge.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <time.h>
#include <vector>

namespace {

constexpr double SIDE = 1000.0;                 // metres, square outline
constexpr int32_t POINTS = 1000000;
constexpr double REGION_LO = 450.0, REGION_HI = 550.0;   // the partial area

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The corners as the outline, then uniform random points; their TIN.
void MakeTin()
{
    InitDocumentData();
    const int32_t count = 4 + POINTS;
    g_RndCapacity = count + 2;
    g_TriLineCapacity = 4 * count;
    ResizeRndArray(g_RndCapacity);
    ResizeTriLineArray(g_TriLineCapacity);
    std::mt19937_64 rng(4242);
    std::uniform_real_distribution<double> u(1.0, SIDE - 1.0);
    const double corners[4][2] = {{0, 0}, {0, SIDE}, {SIDE, SIDE}, {SIDE, 0}};
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        ClearRndPoint(&p);
        p.X = k <= 4 ? corners[k - 1][0] : u(rng);
        p.Y = k <= 4 ? corners[k - 1][1] : u(rng);
        if (k <= 4) p.state = RND_STATE_OUTLINE;
    }
    WriteRndEndRecord(g_RndPoints, count);
    g_RndCount = count;
    g_BndList[0] = 4;
    for (int32_t i = 1; i <= 4; ++i) g_BndList[i] = i;
    g_BndList[5] = 1;
    MarkPointsOutsideOutline();
    g_TriEditMode = TRI_EDIT_QUIET;
    g_TriLineCount = 0;
    CalcTin();
    g_TriEditMode = 0;
}

// The boundary of the triangles whose centroid lies in the partial area, as a
// closed ring in g_PickList (the region of a uniform TIN is simply connected).
void PickRegionRing()
{
    std::vector<uint8_t> owner(static_cast<size_t>(g_TriLineCount) + 1);
    BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, nullptr, nullptr, owner.data());
    std::map<std::pair<int32_t, int32_t>, int> edges;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        if (!owner[static_cast<size_t>(i)]) continue;
        const stTriLine& l = g_TriLines[i];
        const int32_t t[3] = {TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)};
        const double x = (g_RndPoints[t[0]].X + g_RndPoints[t[1]].X + g_RndPoints[t[2]].X) / 3;
        const double y = (g_RndPoints[t[0]].Y + g_RndPoints[t[1]].Y + g_RndPoints[t[2]].Y) / 3;
        if (x <= REGION_LO || x >= REGION_HI || y <= REGION_LO || y >= REGION_HI) continue;
        for (int k = 0; k < 3; ++k) ++edges[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
    }
    std::multimap<int32_t, int32_t> next;
    for (const auto& [e, n] : edges)
        if (n == 1) {
            next.insert({e.first, e.second});
            next.insert({e.second, e.first});
        }
    std::vector<int32_t> ring = {next.begin()->first};
    int32_t previous = 0;
    while (true) {
        auto r = next.equal_range(ring.back());
        const int32_t to = r.first->second != previous ? r.first->second : std::next(r.first)->second;
        if (to == ring.front()) break;
        previous = ring.back();
        ring.push_back(to);
    }
    std::fill(g_PickList, g_PickList + PICK_LIST_ENTRIES, 0);
    g_PickList[0] = static_cast<int32_t>(ring.size());
    std::copy(ring.begin(), ring.end(), g_PickList + 1);
    g_PickList[ring.size() + 1] = ring.front();
    OrientPolygonCcw(g_PickList);
}

void BM_BadTriangleCheck(benchmark::State& state)
{
    MakeTin();
    int32_t bad = 0;
    for (auto _ : state) {
        const double t0 = Now();
        bad = CheckBadTriangles(0);
        state.SetIterationTime(Now() - t0);
    }
    state.counters["lines"] = g_TriLineCount;
    state.counters["bad"] = bad;
    FreeDocumentArrays();
}

void BM_PartialRecalculation(benchmark::State& state)
{
    MakeTin();
    PickRegionRing();
    for (auto _ : state) {
        const double t0 = Now();
        MarkLinesInSelectionPolygon(g_PickList[0] + 1, 0);
        g_TriEditMode = TRI_EDIT_KEEP_MARKS;
        CalcPartialTin(1);
        g_TriEditMode = 0;
        state.SetIterationTime(Now() - t0);
    }
    state.counters["ring_points"] = g_PickList[0];
    state.counters["lines"] = g_TriLineCount;
    state.counters["valid"] = g_TriValid != 0;
    FreeDocumentArrays();
}

void BM_WholeTinKeepingTheTin(benchmark::State& state)
{
    MakeTin();
    g_TriEditMode = TRI_EDIT_QUIET;
    for (auto _ : state) {
        const double t0 = Now();
        CalcWholeTin();
        state.SetIterationTime(Now() - t0);
    }
    g_TriEditMode = 0;
    state.counters["lines"] = g_TriLineCount;
    state.counters["valid"] = g_TriValid != 0;
    FreeDocumentArrays();
}

} // namespace

BENCHMARK(BM_BadTriangleCheck)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PartialRecalculation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_WholeTinKeepingTheTin)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
